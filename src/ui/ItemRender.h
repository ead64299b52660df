#pragma once
#include <functional>

#include "engine/scene/GameObject.h"
#include "ui/UGUIClickHandler.h"

class DataGrid;

// One pooled item of a DataGrid: the data index it shows. Scrolling hands it another index, and
// whoever fills the item listens through itemSetDataFunc.
class ItemRender : public engine::Behaviour {
public:
    ItemRender() = default;
    // A copy is a fresh item: its owner and callback belong to the original's list.
    ItemRender(const ItemRender& o) : engine::Behaviour(o) {}
    ItemRender& operator=(const ItemRender& o) {
        engine::Behaviour::operator=(o);
        return *this;
    }

    void AddItemSetDataFunc(std::function<void(int)> luac) { itemSetDataFunc = std::move(luac); }
    // Re-binds the item; the same index again costs nothing (no refill).
    void SetData(int data);
    // What Awake does, for an item built while its object is not active in the scene.
    void InitRender();

    int m_renderData = 0;
    engine::GameObject* gameObj = nullptr;
    engine::Ref<DataGrid> m_owner;
    std::function<void(int)> itemSetDataFunc;

protected:
    void Awake() override { InitRender(); }

private:
    friend class DataGrid;
    // The list's click listener on this item's relay, so enabling twice does not add it twice.
    engine::Ref<UGUIClickHandler> clickHandler_;
    engine::Event<engine::GameObject*, engine::PointerEventData&>::Token clickToken_;
};
