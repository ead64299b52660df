#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "ui/ItemRender.h"

// A scroll list of maxLength entries built from a small pool of items: only the rows that fit in the
// view plus one spare exist, scrolling re-binds them to other data indexes, and the layout group's
// padding stands in for the rows that are not built, so the content keeps the size of the whole list.
//
// Sits on the list object, inside a scroll view whose content holds a layout group. Set-up runs when
// the object first becomes active, so a list built in code sets its fields (ItemCell first) while its
// object is inactive.
class DataGrid : public engine::Behaviour {
public:
    DataGrid() = default;
    // Copies take the settings; the pool and what set-up found belong to the original.
    DataGrid(const DataGrid& o) : engine::Behaviour(o) { CopySettings(o); }
    DataGrid& operator=(const DataGrid& o) {
        engine::Behaviour::operator=(o);
        CopySettings(o);
        return *this;
    }

    // ---- settings ----
    int maxLength = 100;
    bool useLoopItems = true;
    engine::Ref<engine::GameObject> ItemCell;
    bool useClickEvent = true;
    bool autoSelectFirst = true;
    std::function<void(int)> onItemSelectedFunc;

    // ---- operations ----
    void MaxLength(int value);
    float verticalPos() const;
    void verticalPos(float v);
    float horizonPos() const;
    void horizonPos(float v);
    void AddOnItemSelectedFunc(std::function<void(int)> luac) { onItemSelectedFunc = std::move(luac); }
    void SetItemRender(engine::GameObject* goItemRender);
    void SetItemClickSound(const std::string&) {}
    std::vector<ItemRender*> getItemRenders() const;
    int SelectedData() const { return m_selectedData; }
    void VerticalTop(float y);
    // true: the first entry; false: the last.
    void ResetScrollPosition(bool top);
    // Shows the row of data index `index` at the top of the view, as far as the list reaches.
    void ResetScrollPosition(int index);
    void UpdateView();
    void Select(int index);
    void Enable(int index, bool isEnable);

    // Figures of the list, as set-up and the layout give them.
    int ConstraintCount() const;
    int DataUnitCount() const;
    int CacheUnitCount() const;
    int CacheCount() const;
    float ContentSpace() const;
    float ViewSpace() const;
    int itemSpace() const { return m_itemSpace; }
    int viewItemCount() const { return m_viewItemCount; }
    int startIndex() const { return m_startIndex; }
    bool isVertical() const { return m_isVertical; }

    void ReadProps(const engine::Props& p) override;
    void RemapReferences(const engine::ObjectRemap& m) override;

protected:
    void Awake() override;

private:
    void CopySettings(const DataGrid& o);
    void OnScroll(engine::Vector2 position);
    void OnItemClick(engine::GameObject* go);
    void AddClickListener(ItemRender& item);
    void ShowSelection(ItemRender& item, int d);
    ItemRender* CreateItem(int p, int d);
    engine::Toggle* ItemToggle(const ItemRender& item) const;
    void ApplyPadding(int topGap, int bottomGap);

    engine::Ref<engine::GameObject> m_content;
    engine::Ref<engine::ToggleGroup> m_toggleGroup;
    engine::Ref<engine::GameObject> m_goItemRender;
    // Adds the item component to a fresh copy of the template.
    std::function<ItemRender*(engine::GameObject&)> m_itemRenderType;
    std::vector<engine::Ref<ItemRender>> m_items;
    int m_selectedData = 0;
    engine::Ref<engine::LayoutGroup> m_LayoutGroup;
    engine::RectOffset m_oldPadding;
    engine::Ref<engine::GameObject> _scContent;
    engine::Ref<engine::ScrollRect> m_scrollRect;
    int m_itemSpace = 0;
    int m_viewItemCount = 0;
    bool m_isVertical = true;
    int m_startIndex = 0;
    std::string m_itemClickSound;
};
