#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Value.h"
#include "ui/DataGrid.h"

// Drives a DataGrid from a panel with two callbacks: one builds an item's control table once (the
// parts the panel fills, by name), the other fills that table for a data index whenever the item is
// bound to one.
class ScrollViewHelper {
public:
    using ItemTable = std::unordered_map<std::string, Value>;
    using SetScrollViewDataDeleFunc = std::function<void(ItemTable&, int)>;
    using CreatItemDeleFunc = std::function<ItemTable(engine::GameObject*)>;

    ScrollViewHelper(DataGrid* grid, std::function<void(int)> ac, SetScrollViewDataDeleFunc setFunc,
                     CreatItemDeleFunc creatFunc);
    // The items' callbacks point at this helper: it stays where it was made.
    ScrollViewHelper(const ScrollViewHelper&) = delete;
    ScrollViewHelper& operator=(const ScrollViewHelper&) = delete;
    ~ScrollViewHelper() { *alive_ = false; }

    DataGrid* dataGrid() const { return _dataGrid.get(); }
    void dataGrid(DataGrid* grid);

    void SetScrollPosition(int index);
    void SetScrollPosition(bool top);
    void VerticalTop(float y);
    // Sets the grid's entry count; items new to the pool get their control table.
    void SetMaxLength(int maxLen);

    // The control table of an item object, or null when it has none.
    ItemTable* TableOf(const engine::GameObject* item);
    size_t tableCount() const { return items.size(); }

    std::function<void(int)> itemClickFunc;
    SetScrollViewDataDeleFunc setScrollViewDateaDeleFunc;
    CreatItemDeleFunc creatItemDeleFunc;

private:
    void SetScrollViewData(engine::GameObject* item, int index);

    // By item identity; identities by pool position (null where a position has none). The position
    // list grows with the pool: a list taller than fifty rows keeps every table.
    std::unordered_map<const engine::GameObject*, ItemTable> items;
    std::vector<const engine::GameObject*> indexes;
    bool tablesMade_ = false;
    engine::Ref<DataGrid> _dataGrid;
    // Callbacks held by the grid's items check it, so a helper gone before its list is never called.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
