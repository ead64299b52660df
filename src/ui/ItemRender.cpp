/*
 * Passes a new data index on to the fill callback; index 0 on a fresh item counts as unchanged.
 */
#include "ui/ItemRender.h"

#include "ui/DataGrid.h"

BINGO_REGISTER_COMPONENT(ItemRender);

void ItemRender::InitRender() {
    gameObj = gameObject();
}

void ItemRender::SetData(int data) {
    if (data == m_renderData) return;
    m_renderData = data;
    if (itemSetDataFunc) itemSetDataFunc(data);
}
