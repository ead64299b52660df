#include "game/bonus/PrizePanel.h"

#include <charconv>
#include <cstdio>

#include "core/EventMgr.h"
#include "core/EvtCenter.h"
#include "core/I18NMgr.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"
#include "data/TableTexts.h"
#include "engine/core/Charconv.h"
#include "engine/core/DateTime.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/scene/Runtime.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/ADS.h"
#include "state/GameData.h"
#include "ui/AudioManager.h"
#include "ui/UIManager.h"
#include "ui/UiUtils.h"

BINGO_REGISTER_COMPONENT(PrizePanel);
BINGO_REGISTER_COMPONENT(PrizeCenterAnimation);

namespace {
constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";
// The prize that comes back after every exchange: the data takes its pieces away instead.
constexpr int kReturningPrize = 10;
// The marker wraps at this number whatever the length of _drawItems; MoveMarker copes with
// positions that have no item.
constexpr int kDrawPositions = 8;

// The parts of one row of the list, by child path from the row.
constexpr const char* kRowFill = "silder/fill";
constexpr const char* kRowFillText = "silder/fillText";
constexpr const char* kRowName = "name";
constexpr const char* kRowIcon = "icon";
constexpr const char* kRowButton = "exchangeBtn";

// Gives null both when the child is missing and when it lacks the component, so callers test one
// pointer and a template without some part still works.
template <class T>
T* Part(engine::GameObject& root, const char* path) {
    engine::GameObject* go = root.Find(path);
    return go ? go->GetComponent<T>() : nullptr;
}

// Null for an id the table does not have; callers check it before reading the record.
std::shared_ptr<const PrizeConfig> PrizeOf(int id) {
    return ConfigMgr::Instance()->GetConfig<PrizeConfig>(id);
}

// The description's "{0}" holes filled with the text.
std::string FormatOne(std::string format, const std::string& arg) {
    // The search resumes behind the inserted text, so an argument that itself contained "{0}"
    // would not be replaced again without end.
    for (size_t at = format.find("{0}"); at != std::string::npos; at = format.find("{0}", at + arg.size()))
        format.replace(at, 3, arg);
    return format;
}

bool Exchanged(int prizeId) {
    return GameData::Get(keys::ExchangedPrize).find(std::to_string(prizeId) + "|") != std::string::npos;
}

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// An unbound dialog counts as closed.
bool Open(const engine::Ref<engine::GameObject>& go) {
    return go && go->activeSelf();
}
}  // namespace

void PrizePanel::BindFields(FieldBinder& b) {
    b("_closeBtn", _closeBtn);
    b("_rulesBtn", _rulesBtn);
    b("_rulesCloseBtn", _rulesCloseBtn);
    b("_rulesPanl", _rulesPanl);
    b("_myprizeItem", _myprizeItem);
    b("_myprizeParent", _myprizeParent);
    b("_exchangePanel", _exchangePanel);
    b("_exchangeSuccese", _exchangeSuccese);
    b("_tips", _tips);
    b("_exchangeDes", _exchangeDes);
    b("_exchangeIcon", _exchangeIcon);
    b("_exchangeSucceseIcon", _exchangeSucceseIcon);
    b("_exchangeClose", _exchangeClose);
    b("_exchangeBtn", _exchangeBtn);
    b("_exchangeSucessClose", _exchangeSucessClose);
    b.List("_drawItems", _drawItems);
    b("_drawSelect", _drawSelect);
    b("_finishPanel", _finishPanel);
    b("_finishBtn", _finishBtn);
    b("_finishCloseBtn", _finishCloseBtn);
    b("_finishIcon", _finishIcon);
    b("_finishName", _finishName);
    b("_finishDes", _finishDes);
    b("_address", _address);
    b("_addressBtn", _addressBtn);
    b("_addressCloseBtn", _addressCloseBtn);
    b("_addressSaveBtn", _addressSaveBtn);
    b.List("_inputFiles", _inputFiles);
    b("_leftDay", _leftDay);
}

void PrizePanel::Awake() {
    MonoSingleton<PrizePanel>::Awake();
    EvtCenter::On(Evt::prize_response, this, [this](const Payload& p) { HttptResponse(p); });
    if (_closeBtn) _closeBtn->onClick += [this] { DestorySelf(); };
    if (_rulesBtn) _rulesBtn->onClick += [this] { Show(_rulesPanl, true); };
    if (_rulesCloseBtn) _rulesCloseBtn->onClick += [this] { Show(_rulesPanl, false); };
    if (_exchangeClose) _exchangeClose->onClick += [this] { Show(_exchangePanel, false); };
    if (_exchangeSucessClose) _exchangeSucessClose->onClick += [this] { Show(_exchangeSuccese, false); };
    if (_exchangeBtn)
        _exchangeBtn->onClick += [this] {
            if (exchangeClickId > 0) Exchange();
        };
    for (auto* btn : {_finishBtn.get(), _finishCloseBtn.get()})
        if (btn)
            btn->onClick += [this] {
                Show(_finishPanel, false);
                RefreshList();
            };
    if (_addressBtn) _addressBtn->onClick += [this] { ShowAddress(); };
    if (_addressSaveBtn) _addressSaveBtn->onClick += [this] { SaveAddress(); };
    if (_addressCloseBtn) _addressCloseBtn->onClick += [this] { Show(_address, false); };
    try {
        FillDrawItems();
        GameData::RequestPrizeData(1, 0);
    } catch (const DataError& e) {
        UIManager::Instance()->Refuse(this, e);
        return;
    }
    RefreshTime();
    engine::Ref<PrizePanel> self(this);
    _language.Listen([self] {
        if (self) self->RefreshTexts();
    });
}

void PrizePanel::RefreshTexts() {
    RefreshTime();
    RefreshList();
    if (Open(_exchangePanel)) WriteExchangeTexts();
    if (Open(_finishPanel)) WriteFinishTexts();
}

// The order of the tests decides which dialog counts as top-most. The piece-won dialog comes first
// because an answer can open it while another dialog is still showing.
engine::Button* PrizePanel::EscapeButton() const {
    if (Open(_finishPanel)) return _finishCloseBtn.get();
    if (Open(_exchangeSuccese)) return _exchangeSucessClose.get();
    if (Open(_exchangePanel)) return _exchangeClose.get();
    if (Open(_address)) return _addressCloseBtn.get();
    if (Open(_rulesPanl)) return _rulesCloseBtn.get();
    return _closeBtn.get();
}

void PrizePanel::Update() {
    cuttime += engine::Time::deltaTime();
    if (cuttime >= kCountdownRefresh) {
        cuttime = 0;
        RefreshTime();
    }
    engine::Runtime::WakeInGameTime(kCountdownRefresh - cuttime);
}

void PrizePanel::OnDestroy() {
    _language.Stop();
    // A visit without a video for a piece ends on an interstitial.
    if (adTimes <= 0)
        if (ADS* ads = ADS::Instance()) ads->ShowAD(AdPosition::Show_inters, 9, nullptr);
}

// ---- countdown ----

int PrizePanel::LeftDays(int gameDays) {
    // The days count on past the first nine; the figure runs the same round again instead of going
    // below zero.
    int day = ((gameDays - 1) % 9 + 9) % 9 + 1;
    return day == 9 ? 1 : 8 - day;
}

std::string PrizePanel::CountdownText(int gameDays, int hour, int minute) {
    int left = 1440 - 60 * hour - minute;
    return I18NMgr::Format("prize.countdown", {{"days", std::to_string(LeftDays(gameDays))},
                                               {"hours", std::to_string(left / 60)},
                                               {"minutes", std::to_string(left % 60)}});
}

void PrizePanel::RefreshTime() {
    engine::DateTime now = engine::Clock::Now();
    // An unreadable date counts as now, as the day check does.
    auto last = engine::DateTime::ParseExact(GameData::Get(keys::LastPlayDate, now.ToString(kDateFormat)),
                                             kDateFormat);
    engine::DateTime at = last ? *last : now;
    if (_leftDay) _leftDay->text(CountdownText(GameData::Get(keys::GameDays), at.Hour(), at.Minute()));
}

// ---- answers ----

void PrizePanel::HttptResponse(const Payload& p) {
    // A payload without the fifth entry counts as failed, and a failed answer changes nothing on
    // the screen.
    if (!ArgAs<bool>(p, 4, false)) return;
    std::string type = ArgAs<std::string>(p, 0);
    int prize = ArgAs<int>(p, 1);
    std::string count = ArgAs<std::string>(p, 2);
    if (type == "1" || type == "4") {
        RefreshList();
    } else if (type == "2") {
        if (auto* audio = AudioManager::Instance()) audio->PlayEffect("sw_bubble");
        ShowFinish(prize, count);
    } else if (type == "3") {
        // Draw opens the piece-won dialog itself once the marker has stopped, so the result is not
        // given away early.
        StartCoroutine(Draw(prize, count, ArgAs<int>(p, 3)));
    }
}

// ---- list ----

float PrizePanel::Fill(int prizeId, const std::string& count) {
    auto conf = PrizeOf(prizeId);
    if (!conf || conf->chips() <= 0) return 0;
    float held = 0;
    engine::FromChars(count.data(), count.data() + count.size(), held);
    return held / static_cast<float>(conf->chips());
}

void PrizePanel::RefreshList() {
    auto list = GameData::Instance().MyPrizeData._prizeList;
    if (!list || !_myprizeParent || !_myprizeItem) return;
    for (size_t i = 0; i < list->size(); ++i) {
        const Prize& prize = (*list)[i];
        engine::GameObject* row = i < _myprizeParent->childCount() ? _myprizeParent->GetChild(i) : nullptr;
        if (!row) {
            row = engine::Instantiate(*_myprizeItem, _myprizeParent.get());
            // One handler a row: it opens the dialog of whichever prize the row shows at the time.
            if (auto* btn = Part<engine::Button>(*row, kRowButton))
                btn->onClick += [this, i] {
                    if (i < _rowPrize.size()) OpenExchange(_rowPrize[i]);
                };
        }
        if (_rowPrize.size() <= i) _rowPrize.resize(i + 1);
        _rowPrize[i] = prize.Id;
        auto conf = PrizeOf(prize.Id);
        if (!conf) {
            engine::Debug::LogError("PrizeConfig: no prize " + std::to_string(prize.Id));
            row->SetActive(false);
            continue;
        }
        row->SetActive(!Exchanged(prize.Id));
        if (auto* fill = Part<engine::Image>(*row, kRowFill)) fill->fillAmount(Fill(prize.Id, prize.Count));
        if (auto* text = Part<engine::Text>(*row, kRowFillText))
            text->text(prize.Count + "/" + std::to_string(conf->chips()));
        if (auto* name = Part<engine::Text>(*row, kRowName)) name->text(TableTexts::Name(*conf));
        if (auto* icon = Part<engine::Image>(*row, kRowIcon); icon && conf->path())
            icon->spritePath(*conf->path());
    }
}

// ---- exchange ----

void PrizePanel::OpenExchange(int prizeId) {
    auto conf = PrizeOf(prizeId);
    if (!conf) return;
    exchangeClickId = prizeId;
    std::string count = "0";
    if (auto list = GameData::Instance().MyPrizeData._prizeList)
        for (const Prize& p : *list)
            if (p.Id == prizeId) count = p.Count;
    isCanExchange = Fill(prizeId, count) >= 1;
    WriteExchangeTexts();
    if (_exchangeIcon && conf->path()) {
        _exchangeIcon->spritePath(*conf->path());
        _exchangeIcon->SetNativeSize();
    }
    if (_exchangeBtn) {
        _exchangeBtn->interactable(isCanExchange);
        Utils::AllGameObjectToGray(_exchangeBtn->gameObject()->transform(), !isCanExchange);
    }
    Show(_exchangePanel, true);
}

void PrizePanel::WriteExchangeTexts() {
    auto conf = PrizeOf(exchangeClickId);
    if (!conf) return;
    if (_tips) _tips->text(isCanExchange ? "" : I18NMgr::GetStr("prize.exchange.short"));
    if (_exchangeDes)
        _exchangeDes->text(
            I18NMgr::Format("prize.item_count", {{"name", TableTexts::Name(*conf)}, {"count", "1"}}));
}

void PrizePanel::Exchange() {
    if (isCanExchange) {
        auto conf = PrizeOf(exchangeClickId);
        if (_exchangeSucceseIcon && conf && conf->path()) {
            _exchangeSucceseIcon->spritePath(*conf->path());
            _exchangeSucceseIcon->SetNativeSize();
        }
        if (exchangeClickId != kReturningPrize) {
            Show(_exchangeSuccese, true);
            // Once only: a second claim of the same prize would list it twice.
            if (!Exchanged(exchangeClickId))
                GameData::Set(keys::ExchangedPrize,
                              GameData::Get(keys::ExchangedPrize) + std::to_string(exchangeClickId) + "|");
            // The claimed prize leaves the list at once, so its claim button cannot be pressed again.
            RefreshList();
        } else {
            GameData::RequestPrizeData(4, 0);
        }
    }
    Show(_exchangePanel, false);
}

// ---- piece won ----

void PrizePanel::ShowFinish(int prizeId, const std::string& count) {
    auto conf = PrizeOf(prizeId);
    if (!conf) {
        engine::Debug::LogError("PrizeConfig: no prize " + std::to_string(prizeId));
        return;
    }
    Show(_finishPanel, true);
    if (_finishIcon && conf->puzzlePath()) {
        _finishIcon->spritePath(*conf->puzzlePath());
        _finishIcon->SetNativeSize();
    }
    _finishPrize = prizeId;
    _finishCount = count;
    WriteFinishTexts();
}

void PrizePanel::WriteFinishTexts() {
    auto conf = PrizeOf(_finishPrize);
    if (!conf) return;
    if (_finishName)
        _finishName->text(I18NMgr::Format(
            "prize.item_count", {{"name", TableTexts::PuzzleName(*conf)}, {"count", _finishCount}}));
    if (_finishDes)
        _finishDes->text(FormatOne(TableTexts::Description(*conf), std::to_string(conf->chips())));
}

void PrizePanel::MoveMarker(int index) {
    // Recorded before the checks below, because Draw computes its next step from it; the count
    // goes on even across a position that has no item.
    _drawIndex = index;
    // A negative index turns into a huge unsigned one, so the single upper bound test catches it
    // too.
    auto i = static_cast<size_t>(index);
    if (!_drawSelect || i >= _drawItems.size() || !_drawItems[i]) return;
    _drawSelect->transform().position(_drawItems[i]->transform().position());
}

// The count is taken by value because the routine outlives the call: HttptResponse's local string
// is gone by the time the first wait ends. Four laps of eight steps end on position 0 again, from
// where the slow steps are counted. Cell 5 takes 4 of them and stops on position 4; in all that is
// 3.2 s fast, 0.8 s slow and 1 s of hold before the dialog.
engine::Routine PrizePanel::Draw(int prizeId, std::string count, int cell) {
    _drawing = true;
    MoveMarker(0);
    for (int lap = 0; lap < kDrawLaps; ++lap)
        for (int k = 0; k < kDrawPositions; ++k) {
            MoveMarker((_drawIndex + 1) % kDrawPositions);
            co_await engine::WaitForSeconds{kDrawFastStep};
        }
    // Cell 1 is one more whole lap, back onto the first position.
    int steps = (cell == 1 ? 9 : cell) - 1;
    // A cell below 1 makes the number of steps negative, and the marker stays on the first
    // position.
    for (int k = 0; k < steps; ++k) {
        MoveMarker((_drawIndex + 1) % kDrawPositions);
        co_await engine::WaitForSeconds{kDrawSlowStep};
    }
    co_await engine::WaitForSeconds{kDrawHold};
    _drawing = false;
    ShowFinish(prizeId, count);
}

void PrizePanel::FillDrawItems() {
    // Each draw position shows the prize the draw gives for its cell (position k is cell k + 1): the
    // first prize of that cell in table order.
    std::vector<bool> filled(_drawItems.size(), false);
    for (auto& rec : ConfigMgr::Instance()->GetAllConfig<PrizeServerConfig>()) {
        auto k = static_cast<size_t>(rec->cell() - 1);
        if (rec->cell() < 1 || k >= _drawItems.size() || !_drawItems[k] || filled[k]) continue;
        // Marked even if the prize turns out to have no picture, so a later record for the same
        // cell does not take its place.
        filled[k] = true;
        auto conf = PrizeOf(rec->id());
        if (auto* icon = Part<engine::Image>(*_drawItems[k], kRowIcon); icon && conf && conf->path())
            icon->spritePath(*conf->path());
    }
}

// ---- a piece for a video ----

void PrizePanel::PuzzleAdBtnClick(int id) {
    auto slots = GameData::Instance().MyPrizeData._puzzleList;
    bool set = false;
    if (slots)
        for (const MyPuzzle& s : *slots) set = set || s.position == id;
    // Stops before any video is shown if no puzzle entry sits at this position, or if there is no
    // list at all.
    if (!set) return;
    engine::Ref<PrizePanel> self(this);
    if (ADS* ads = ADS::Instance())
        ads->ShowAD(AdPosition::Show_Vedio, 6, [self, id] {
            // Requested whether or not the panel still exists, so closing it during the video does
            // not lose the piece. Only the count, which OnDestroy reads, needs the panel alive.
            GameData::RequestPrizeData(2, id);
            if (self) ++self->adTimes;
        });
}

// ---- address ----

void PrizePanel::ShowAddress() {
    Show(_address, true);
    for (size_t i = 0; i < _inputFiles.size(); ++i)
        if (auto* field = _inputFiles[i] ? _inputFiles[i]->GetComponent<engine::InputField>() : nullptr)
            field->text(GameData::Get(keys::AddressSave(i)));
}

void PrizePanel::SaveAddress() {
    engine::PlayerPrefs::Batch batch;  // the address is kept whole, never half of the old one
    for (size_t i = 0; i < _inputFiles.size(); ++i)
        if (auto* field = _inputFiles[i] ? _inputFiles[i]->GetComponent<engine::InputField>() : nullptr)
            GameData::Set(keys::AddressSave(i), field->text());
    Show(_address, false);
}

// ---- picture cycle ----

void PrizeCenterAnimation::BindFields(FieldBinder& b) {
    b("_img", _img);
}

void PrizeCenterAnimation::ReadValues(const engine::Props& p) {
    // Without an interval in the template the value is 0, which turns the stepping in Update off.
    interval_ = p.GetFloat("interval", 0);
}

void PrizeCenterAnimation::ChangeImg() {
    // index names the picture to show next, not the one on screen. The fixed "0" fits one digit
    // only, so the count runs from 1 to 9 and then starts again at 1.
    if (_img) _img->spritePath("Textures/prize/duihuanwp_0" + std::to_string(index));
    index = index >= 9 ? 1 : index + 1;
}

void PrizeCenterAnimation::Update() {
    if (interval_ <= 0) return;
    elapsed_ += engine::Time::deltaTime();
    if (elapsed_ >= interval_) {
        elapsed_ = 0;
        ChangeImg();
    }
    engine::Runtime::WakeInGameTime(interval_ - elapsed_);
}
