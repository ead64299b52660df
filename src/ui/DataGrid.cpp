#include "ui/DataGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/ui/Props.h"
#include "ui/UGUIClickHandler.h"

using namespace engine;

BINGO_REGISTER_COMPONENT(DataGrid);

namespace {
// Adds in long long so that a large a cannot overflow; a divisor of 0 or less gives 0. CeilDiv(7,
// 3) is 3.
int CeilDiv(int a, int b) {
    return b <= 0 ? 0 : static_cast<int>((static_cast<long long>(a) + b - 1) / b);
}
int ClampInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}
// A row's extent as whole pixels (0, not set, for a size that is none).
int ToSpace(float px) {
    if (!std::isfinite(px) || px < 1) return 0;
    return static_cast<int>(std::min(static_cast<double>(px), static_cast<double>(INT_MAX / 4)));
}
// Rows of `space` px that a view of `view` px shows, part rows counted. Kept well inside int, so the
// sums of row counts below cannot overflow whatever size the view is given.
int RowsIn(float view, int space) {
    // A 250 px view with 100 px rows gives 3.
    double rows = std::ceil(static_cast<double>(view) / space);
    if (!std::isfinite(rows) || rows < 0) return 0;
    return static_cast<int>(std::min(rows, static_cast<double>(INT_MAX / 4)));
}
}  // namespace

void DataGrid::CopySettings(const DataGrid& o) {
    maxLength = o.maxLength;
    useLoopItems = o.useLoopItems;
    ItemCell = o.ItemCell;
    useClickEvent = o.useClickEvent;
    autoSelectFirst = o.autoSelectFirst;
}

void DataGrid::ReadProps(const Props& p) {
    // Each setting falls back to its present value, so a missing key changes nothing.
    maxLength = p.GetInt("maxLength", maxLength);
    useLoopItems = p.GetBool("useLoopItems", useLoopItems);
    useClickEvent = p.GetBool("useClickEvent", useClickEvent);
    autoSelectFirst = p.GetBool("autoSelectFirst", autoSelectFirst);
    if (p.Has("ItemCell")) ItemCell = Ref<GameObject>(p.GetObject("ItemCell"));
}

void DataGrid::RemapReferences(const ObjectRemap& m) {
    m.Apply(ItemCell);
}

// ---- figures ----

int DataGrid::ConstraintCount() const {
    // Entries per row: a grid's constraint count, or 1 for other layouts. It is kept at 1 or more
    // because the row arithmetic divides by it.
    if (auto* grid = dynamic_cast<GridLayoutGroup*>(m_LayoutGroup.get()))
        return std::max(1, grid->constraintCount());
    return 1;
}

// Rows needed for all entries, with a part-filled last row counted: 10 entries at 3 per row make
// 4.
int DataGrid::DataUnitCount() const {
    int len = std::max(0, maxLength);
    if (!m_LayoutGroup) return len;
    return CeilDiv(len, ConstraintCount());
}

// Rows the pool holds beyond the visible ones: one full row, plus one more if the last row is
// part-filled. At 3 per row, 9 entries give 1 and 10 entries give 2.
int DataGrid::CacheUnitCount() const {
    if (!m_LayoutGroup) return 1;
    int c = ConstraintCount();
    return CeilDiv(c + std::max(0, maxLength) % c, c);
}

int DataGrid::CacheCount() const {
    int c = ConstraintCount();
    return c + std::max(0, maxLength) % c;
}

float DataGrid::ContentSpace() const {
    GameObject* c = m_scrollRect && m_scrollRect->content() ? m_scrollRect->content() : m_content.get();
    if (!c) return 0;
    Rect r = c->transform().rect();
    return m_isVertical ? r.height : r.width;
}

float DataGrid::ViewSpace() const {
    if (!m_scrollRect) return 0;
    Rect r = m_scrollRect->transform().rect();
    return m_isVertical ? r.height : r.width;
}

// ---- set-up ----

void DataGrid::Awake() {
    GameObject* self = gameObject();
    m_toggleGroup = Ref<ToggleGroup>(GetComponent<ToggleGroup>());
    m_LayoutGroup = Ref<LayoutGroup>(self->GetComponentInChildren<LayoutGroup>(true));
    if (m_LayoutGroup) {
        m_content = Ref<GameObject>(m_LayoutGroup->gameObject());
        // The layout's own padding, kept because ApplyPadding overwrites the live one and starts
        // from this copy each time.
        m_oldPadding = m_LayoutGroup->padding();
    }
    _scContent = Ref<GameObject>(self->Find("Viewport/Content"));
    m_scrollRect = Ref<ScrollRect>(GetComponentInParent<ScrollRect>());
    if (m_scrollRect && m_LayoutGroup) {
        m_scrollRect->decelerationRate(0.2f);
        m_isVertical = m_scrollRect->vertical();
        if (auto* grid = dynamic_cast<GridLayoutGroup*>(m_LayoutGroup.get())) {
            Vector2 cell = grid->cellSize(), gap = grid->spacing();
            // A grid's row size comes from its cell and gap; for a single line of items
            // SetItemRender measures the template instead.
            m_itemSpace = ToSpace(m_isVertical ? cell.y + gap.y : cell.x + gap.x);
            if (m_itemSpace > 0) m_viewItemCount = RowsIn(ViewSpace(), m_itemSpace);
        }
    } else {
        Debug::LogError("scrollRect is null or verticalLayoutGroup is null");
    }
    // Needs the layout group, scroll view and direction found above, since it measures the row
    // along the scroll axis.
    SetItemRender(ItemCell.get());
    if (m_scrollRect) {
        if (useLoopItems) m_scrollRect->onValueChanged.Add([this](Vector2 pos) { OnScroll(pos); }, life());
        // A pooled item that scrolls away takes its toggle with it: the group must allow none on.
        if (m_toggleGroup) m_toggleGroup->allowSwitchOff(useLoopItems);
    }
    // Builds the first items by way of UpdateView, so it comes after all the figures are set.
    ResetScrollPosition(0);
}

void DataGrid::SetItemRender(GameObject* goItemRender) {
    m_goItemRender = Ref<GameObject>(goItemRender);
    // Uses the ItemRender the template brings along, or adds a plain one.
    m_itemRenderType = [](GameObject& g) -> ItemRender* {
        if (auto* r = g.GetComponent<ItemRender>()) return r;
        return g.AddComponent<ItemRender>();
    };
    // Only a horizontal or vertical line is measured here. A grid, or a template without a
    // LayoutElement, keeps the row size it had.
    auto* line = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(m_LayoutGroup.get());
    if (!goItemRender || !line) return;
    auto* le = goItemRender->GetComponent<LayoutElement>();
    if (!le) return;
    // The row's extent along the scroll axis (a horizontal list's rows are as wide as they ask).
    float size = m_isVertical ? le->preferredHeight() : le->preferredWidth();
    // The spacing loses its fraction first, then the sum does: 96.5 with a spacing of 4.7 gives
    // 100.
    m_itemSpace = ToSpace(size + std::trunc(line->spacing()));
    if (m_itemSpace > 0) m_viewItemCount = RowsIn(ViewSpace(), m_itemSpace);
}

// ---- operations ----

void DataGrid::MaxLength(int value) {
    // Leaves the scroll position alone; UpdateView brings the first index back into range if the
    // list got shorter.
    maxLength = value;
    UpdateView();
}

float DataGrid::verticalPos() const {
    return m_scrollRect ? m_scrollRect->verticalNormalizedPosition() : 0;
}
void DataGrid::verticalPos(float v) {
    if (m_scrollRect) m_scrollRect->verticalNormalizedPosition(v);
}
float DataGrid::horizonPos() const {
    return m_scrollRect ? m_scrollRect->horizontalNormalizedPosition() : 0;
}
void DataGrid::horizonPos(float v) {
    if (m_scrollRect) m_scrollRect->horizontalNormalizedPosition(v);
}

std::vector<ItemRender*> DataGrid::getItemRenders() const {
    std::vector<ItemRender*> out;
    out.reserve(m_items.size());
    for (auto& r : m_items)
        if (ItemRender* i = r.get()) out.push_back(i);
    return out;
}

void DataGrid::VerticalTop(float y) {
    if (GameObject* c = _scContent.get()) c->transform().localPosition({0, y, 0});
}

void DataGrid::ResetScrollPosition(bool top) {
    // maxLength lies past the last entry, which the int overload takes as a request for the end.
    ResetScrollPosition(top ? 0 : maxLength);
}

// Scrolls so that the row holding index comes first, as far as the list allows, then binds the
// items there. With 50 single rows of 100 px and a 500 px view, highest is 45; index 20 lies 2000
// px down out of 4500, so f is about 0.44. A vertical scroll position runs from 1 at the top to 0
// at the bottom, hence 1 - f.
void DataGrid::ResetScrollPosition(int index) {
    int c = ConstraintCount();
    int row = index / c;
    int highest = std::max(0, DataUnitCount() - m_viewItemCount);
    int a = std::clamp(row, 0, highest);
    // The figures below read the content's size: lay it out with the padding it has now.
    if (GameObject* content = m_scrollRect ? m_scrollRect->content() : nullptr)
        LayoutRebuilder::Rebuild(*content);
    float view = ViewSpace();
    float room = std::max(view, ContentSpace() - view);
    // Multiplied in long long, since row times row size can exceed an int in a long list.
    float f = room > 0 ? Clamp01(static_cast<float>(static_cast<long long>(a) * m_itemSpace) / room) : 0;
    if (m_scrollRect) {
        // Asked past the end: show the end. Asked before the start (a negative index) shows the start.
        if (row > highest) f = 1;
        if (m_isVertical)
            m_scrollRect->verticalNormalizedPosition(1 - f);
        else
            m_scrollRect->horizontalNormalizedPosition(f);
    }
    m_startIndex = a * c;
    UpdateView();
}

void DataGrid::Select(int index) {
    // There is no lower limit: a negative index matches no entry, so it clears the selection, and
    // the callback receives it like any other change.
    if (index >= maxLength) return;
    // Selecting the same entry again does not call back but still refreshes the items.
    if (index != m_selectedData) {
        m_selectedData = index;
        if (onItemSelectedFunc) onItemSelectedFunc(index);
    }
    UpdateView();
}

void DataGrid::Enable(int index, bool isEnable) {
    // index is a place in the pool, not an entry number; the two differ once a looping list has
    // scrolled.
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return;
    ItemRender* item = m_items[static_cast<size_t>(index)].get();
    Toggle* toggle = item ? ItemToggle(*item) : nullptr;
    if (!toggle) return;
    toggle->isOn(isEnable);
    toggle->enabled(isEnable);
    if (!isEnable) {
        if (auto* relay = item->gameObject()->GetComponent<UGUIClickHandler>()) relay->RemoveAllHandler(true);
        // The token must go along with the handlers, or AddClickListener would take the item as
        // still connected and a later enable would leave it without taps.
        item->clickHandler_.reset();
        item->clickToken_ = {};
    } else {
        AddClickListener(*item);
    }
}

// ---- the pool ----

void DataGrid::ApplyPadding(int topGap, int bottomGap) {
    // Starting from the original padding keeps the sides across the scroll axis as the template
    // set them.
    RectOffset p = m_oldPadding;
    if (m_isVertical) {
        p.top = topGap;
        p.bottom = bottomGap;
    } else {
        p.left = topGap;
        p.right = bottomGap;
    }
    // Only a real change: an unchanged padding must not make the layout think it moved.
    if (!(m_LayoutGroup->padding() == p)) m_LayoutGroup->padding(p);
}

void DataGrid::UpdateView() {
    int c = ConstraintCount();
    int len = std::max(0, maxLength);
    if (useLoopItems) {
        // The last allowed first row leaves room for the visible and the spare rows. For 100
        // single entries with 5 visible and 1 spare it is 94, so the pool ends on entry 99.
        int first =
            std::max(0, std::min(m_startIndex / c, DataUnitCount() - m_viewItemCount - CacheUnitCount()));
        m_startIndex = first * c;
        if (m_LayoutGroup) {
            long long space = m_itemSpace;
            long long top = first * space;
            // The gaps and the pool together keep the content at its full length. With 100 px
            // rows, 100 entries and first row 10, the top gap is 1000, six items take 600 and the
            // bottom gap is 8400, 10000 in all.
            long long bottom =
                std::max(0LL, space * (DataUnitCount() - CacheUnitCount()) - top - space * m_viewItemCount);
            ApplyPadding(ClampInt(top), ClampInt(bottom));
        }
    } else {
        m_startIndex = 0;
    }
    if (!m_goItemRender || !m_itemRenderType || !m_content) return;

    size_t n = static_cast<size_t>(len);
    if (useLoopItems) {
        // len % c covers a part-filled last row. With 100 entries, 3 per row and 5 visible rows
        // the pool is 19 and the last start is 81, reaching entry 99; 18 items would stop at 98.
        long long pool = static_cast<long long>(c) * (m_viewItemCount + 1) + len % c;
        n = static_cast<size_t>(std::clamp<long long>(pool, 0, len));
    }
    for (size_t p = n; p < m_items.size(); ++p) {
        if (ItemRender* item = m_items[p].get()) {
            // Hidden at once so this frame's layout and taps no longer see it; gone at the end of it.
            item->gameObject()->SetActive(false);
            Destroy(item->gameObject());
        }
    }
    // Only after the surplus objects are destroyed, as m_items is where they are found.
    if (m_items.size() > n) m_items.resize(n);

    for (size_t p = 0; p < n; ++p) {
        long long d = static_cast<long long>(m_startIndex) + static_cast<long long>(p);
        if (d < 0 || d >= len) continue;
        int data = static_cast<int>(d);
        if (p < m_items.size()) {
            ItemRender* item = m_items[p].get();
            if (!item) continue;
            item->SetData(data);
            ShowSelection(*item, data);
        } else {
            // Items are appended in order, so p is both the item's place in the pool and the
            // number in its name.
            m_items.emplace_back(CreateItem(static_cast<int>(p), data));
        }
    }
}

ItemRender* DataGrid::CreateItem(int p, int d) {
    GameObject* go = Instantiate(*m_goItemRender, m_content.get());
    go->name(m_goItemRender->name() + std::to_string(p));
    go->SetActive(true);
    ItemRender* item = m_itemRenderType(*go);
    // Under an inactive parent the item is initialised by hand, so that it is ready before
    // SetData.
    if (!go->activeInHierarchy()) item->InitRender();
    item->SetData(d);
    item->m_owner = Ref<DataGrid>(this);
    item->gameObj = go;
    if (useClickEvent) AddClickListener(*item);
    if (m_toggleGroup) {
        if (Toggle* t = ItemToggle(*item)) {
            t->group(m_toggleGroup.get());
            // A re-bound item must not fade from its old state to its new one.
            if (useLoopItems) t->transition(Selectable::Transition::None);
        }
    }
    // A new item shows the selection as a re-bound one does.
    ShowSelection(*item, d);
    return item;
}

void DataGrid::ShowSelection(ItemRender& item, int d) {
    // With both settings off the toggles are left to whoever else sets them.
    if (!useClickEvent && !autoSelectFirst) return;
    if (Toggle* t = ItemToggle(item)) t->isOn(d == m_selectedData);
}

Toggle* DataGrid::ItemToggle(const ItemRender& item) const {
    GameObject* go = item.gameObject();
    return go ? go->GetComponentInChildren<Toggle>(true) : nullptr;
}

void DataGrid::AddClickListener(ItemRender& item) {
    auto* relay = UGUIClickHandler::Get(item.gameObject());
    if (!relay) return;
    // Makes repeated calls harmless; a second listener would report each tap twice.
    if (item.clickToken_ && item.clickHandler_.get() == relay) return;
    item.clickHandler_ = Ref<UGUIClickHandler>(relay);
    item.clickToken_ =
        relay->onPointerClick.Add([this](GameObject* go, PointerEventData&) { OnItemClick(go); }, life());
}

void DataGrid::OnItemClick(GameObject* go) {
    auto* item = go ? go->GetComponent<ItemRender>() : nullptr;
    if (!item) return;
    // Read at the time of the tap, because a pooled item may have been bound to another entry
    // since the listener was added.
    int d = item->m_renderData;
    // The toggle's own tap switched it off; the selected entry stays shown as selected.
    if (useLoopItems && d == m_selectedData)
        if (Toggle* t = ItemToggle(*item)) t->isOn(true);
    m_selectedData = d;
    // Called for a tap on the selected entry as well, unlike in Select.
    if (onItemSelectedFunc) onItemSelectedFunc(d);
}

void DataGrid::OnScroll(Vector2 position) {
    if (m_itemSpace <= 0) return;
    float content = ContentSpace(), view = ViewSpace();
    // Turns the position into the share scrolled from the start, as a vertical position is 1 at
    // the top. With 10000 px of content, a 500 px view and position 0.9, 950 px have passed, which
    // is 9 whole rows of 100 px.
    float moved = m_isVertical ? 1 - position.y : position.x;
    double distance = static_cast<double>(content - view) * moved;
    if (!std::isfinite(distance)) return;
    double rows = std::floor(distance / m_itemSpace);
    // Pulling the list beyond its start gives negative rows, which count as row 0.
    long long start = std::max(
        0LL, static_cast<long long>(std::clamp(rows, 0.0, static_cast<double>(INT_MAX))) * ConstraintCount());
    int next = static_cast<int>(std::min<long long>(start, INT_MAX));
    // Scrolling within the same first row needs no new binding.
    if (next == m_startIndex) return;
    m_startIndex = next;
    UpdateView();
}
