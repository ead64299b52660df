#include "ui/ScrollViewHelper.h"

#include "engine/core/Debug.h"

namespace {
// Where the pool of a list starts, before the first table exists.
constexpr size_t kInitialPositions = 50;
}  // namespace

ScrollViewHelper::ScrollViewHelper(DataGrid* grid, std::function<void(int)> ac,
                                   SetScrollViewDataDeleFunc setFunc, CreatItemDeleFunc creatFunc)
    : itemClickFunc(std::move(ac)),
      setScrollViewDateaDeleFunc(std::move(setFunc)),
      creatItemDeleFunc(std::move(creatFunc)) {
    if (grid) _dataGrid = engine::Ref<DataGrid>(grid);
}

void ScrollViewHelper::dataGrid(DataGrid* grid) {
    // A null grid is ignored, so the helper keeps the one it has.
    if (grid) _dataGrid = engine::Ref<DataGrid>(grid);
}

void ScrollViewHelper::SetScrollPosition(int index) {
    if (DataGrid* g = _dataGrid.get()) g->ResetScrollPosition(index);
}

void ScrollViewHelper::SetScrollPosition(bool top) {
    if (DataGrid* g = _dataGrid.get()) g->ResetScrollPosition(top);
}

void ScrollViewHelper::VerticalTop(float y) {
    if (DataGrid* g = _dataGrid.get()) g->VerticalTop(y);
}

ScrollViewHelper::ItemTable* ScrollViewHelper::TableOf(const engine::GameObject* item) {
    auto it = items.find(item);
    return it == items.end() ? nullptr : &it->second;
}

void ScrollViewHelper::SetScrollViewData(engine::GameObject* item, int index) {
    ItemTable* table = TableOf(item);
    if (!table) {
        engine::Debug::LogError("ScrollViewHelper: no control table for " +
                                (item ? item->name() : std::string("?")));
        return;
    }
    if (setScrollViewDateaDeleFunc) setScrollViewDateaDeleFunc(*table, index);
}

void ScrollViewHelper::SetMaxLength(int maxLen) {
    DataGrid* grid = _dataGrid.get();
    if (!grid) return;
    // Read before MaxLength resizes the pool; the difference tells which positions are new or
    // gone.
    size_t before = grid->getItemRenders().size();
    grid->MaxLength(maxLen);
    std::vector<ItemRender*> pool = grid->getItemRenders();
    std::weak_ptr<bool> alive = alive_;
    // Replaces whatever selection callback the grid held. itemClickFunc is read at click time, so
    // assigning another one later takes effect.
    grid->onItemSelectedFunc = [this, alive](int index) {
        if (auto a = alive.lock(); a && *a && itemClickFunc) itemClickFunc(index);
    };
    size_t after = pool.size();
    if (after == before) return;
    if (!tablesMade_) {
        items.clear();
        indexes.assign(kInitialPositions, nullptr);
        tablesMade_ = true;
    }
    if (after > before) {
        for (size_t j = before; j < after; ++j) {
            ItemRender* item = pool[j];
            engine::GameObject* go = item->gameObject();
            item->itemSetDataFunc = [this, alive, go](int index) {
                if (auto a = alive.lock(); a && *a) SetScrollViewData(go, index);
            };
            items[go] = creatItemDeleFunc ? creatItemDeleFunc(go) : ItemTable{};
            // Position 50 is the first past the starting size and grows the list to 51.
            if (indexes.size() <= j) indexes.resize(j + 1, nullptr);
            indexes[j] = go;
        }
    } else {
        // Walks down over the removed positions: from 8 items to 5 it visits 7, 6 and 5.
        for (size_t j = before; j-- > after;) {
            if (j >= indexes.size() || !indexes[j]) continue;
            // The resized pool no longer lists these items, so the key comes from indexes; the
            // pointer is only compared, never followed.
            items.erase(indexes[j]);
            indexes[j] = nullptr;
        }
    }
    // Every item shows its own entry: the ones the grid bound before their callback was set, too.
    for (ItemRender* item : pool) SetScrollViewData(item->gameObject(), item->m_renderData);
}
