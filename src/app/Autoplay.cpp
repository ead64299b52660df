#include "app/Autoplay.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/ObjectPath.h"
#include "core/EvtCenter.h"
#include "engine/app/Application.h"
#include "engine/core/Debug.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Ui.h"
#include "game/bingo/BaseBingoGame.h"
#include "game/bingo/GamePanel.h"
#include "settings/SettingPanel.h"
#include "state/GameData.h"
#include "ui/UIManager.h"

namespace autoplay {

namespace {

using engine::GameObject;

class Bot;

// One thing a player does: when an object at `path` shows, `when` agrees and the object takes a
// tap (nothing covers it, it is interactable), tap it. `tapped` notes what the tap did.
struct Rule {
    const char* path;  // the first name is an open panel; '*' stands for any one name, "Box*" for a prefix
    bool (*when)(const Bot&, GameObject&);
    void (*tapped)(Bot&, GameObject&);
};

// What the bot reads on screen besides the rules.
constexpr const char* kCardsHeld = "HomePanel/Cards/LeftTxt";
constexpr const char* kWheel = "GamePanel/Turntable";
constexpr const char* kCards = "GamePanel/Cards/*/*";
constexpr const char* kInputLock = "LockPanel/Lock";
constexpr const char* kSlotMachine = "SlotGame";
constexpr const char* kCellsToDaub = "GamePanel/Cards/*/*/Grid/*";
constexpr const char* kBoxKeys = "TreasureBoxPanel/Keys/Key*";

// Pauses on simulated time: after a tap that went in, and between looks when nothing took one.
constexpr int kTapFrames = 12;
constexpr int kIdleFrames = 6;
// After the last game: time for flights to land before the final checks.
constexpr double kSettleSeconds = 2;
constexpr size_t kTapsRemembered = 5;
// Longest a slot spin takes from the tap to its award panel.
constexpr double kSpinPatience = 15;
// Longest the bot leaves a callable glowing number to auto-daub before it gives up on that cell.
constexpr double kAutoDaubPatience = 10;
constexpr const char* kPanelRoot = "Canvas/UIManager/";

// Panels that may be open at the start of a game and on the home screen between games; anything
// else still open there is a panel the flow should have closed.
const std::vector<std::string> kAtGameStart{"GamePanel", "LockPanel", "GuidePanel", "TipsPanel"};
// The rating prompt may greet the player at home after a good game.
const std::vector<std::string> kAtHome{"HomePanel", "LockPanel", "GuidePanel", "TipsPanel", "CommentPanel"};

bool Glows(GameObject& cell) {
    GameObject* ready = cell.Find("Ready");
    return ready && ready->activeInHierarchy();
}

class Bot {
public:
    Bot(const Options& o, engine::headless::HeadlessDriver& d) : opts_(o), driver_(d) {
        s_.cards_per_game = o.cards;
    }

    Outcome Play();

    // ---- what the rules read and note ----
    bool GamesLeft() const { return s_.games < opts_.games; }
    int cards() const { return opts_.cards; }
    bool HoldsEnoughCards() const;
    bool BoostUntried(int kind) const { return !boostSpent_[kind] && !boostTried_[kind]; }
    void BoostTapped(int kind) {
        boostTried_[kind] = true;
        lastBoost_ = kind;
    }
    // The tip of a boost showed no free use: it is spent for good.
    void BoostNotFree() {
        if (lastBoost_ > 0) boostSpent_[lastBoost_] = true;
    }
    // A spin runs from the tap until the machine reports it over; the button is not pressed again
    // meanwhile, unless the machine stays silent for long (the tap did not start one).
    bool Spinning() const {
        return spinTapped_ >= 0 && driver_.simulatedSeconds() - spinTapped_ < kSpinPatience;
    }
    void SpinTapped() { spinTapped_ = driver_.simulatedSeconds(); }
    bool catTapped = false;
    void CatTapped() {
        catTapped = true;
        ++s_.cat_taps;
    }
    // The settings screen's switch is not yet where the run wants it.
    bool AutoDaubToSet() const { return SettingPanel::AutoDaub() != opts_.autoDaub; }
    // With auto-daub on: a glowing number still callable is the game's to daub; the bot waits for
    // it before anything further down its policy (boosts, the next ball), as it would tap it first.
    bool AwaitsAutoDaub(GameObject& cell);
    bool againRefused = false;
    // Play again keeps the card count of the game just played (the tutorial's has one card).
    bool AgainFits() const { return lastGameCards_ == opts_.cards; }
    bool KeysLeft() const;
    void Daubed(GameObject& cell) {
        if (Glows(cell))
            deadCells_.emplace_back(&cell);  // a glow that does not take a daub: leave it be
        else
            ++s_.daubs;
    }
    bool Dead(GameObject& cell) const {
        for (auto& c : deadCells_)
            if (c.get() == &cell) return true;
        return false;
    }
    void BoxPicked(GameObject& box) {
        if (!box.activeInHierarchy()) ++s_.treasure_boxes;
    }

private:
    enum class Phase { Start, Home, Game, End };

    bool Tap();
    void Observe();
    void Watchdog();
    void CheckBalances(const std::string& when);
    void CheckOpenPanels(const std::vector<std::string>& allowed, const std::string& where);
    std::string OpenPanels() const;
    std::string Signature(int hp, float keyPieces) const;
    // The last taps, for the messages of a stuck run.
    void Remember(GameObject& tapped);
    std::string LastTaps() const;
    void Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
    }
    void Listen();
    void Unlisten();

    const Options& opts_;
    engine::headless::HeadlessDriver& driver_;
    Summary s_;
    std::string error_;
    bool done_ = false;

    Phase phase_ = Phase::Start;
    double gameStart_ = 0;
    double waitingSince_ = -1;  // when the home screen began to wait for the refill
    bool wheelShown_ = false;
    bool boostSpent_[4] = {false, false, false, false};
    bool boostTried_[4] = {false, false, false, false};
    int lastBoost_ = 0;
    int lastGameCards_ = 0;
    double spinTapped_ = -1;
    long spinsAtStart_ = 0;
    std::vector<engine::Ref<GameObject>> deadCells_;
    double awaitingSince_ = -1;  // when the bot began to wait for auto-daub
    long autoDaubsSeen_ = 0;

    std::vector<std::string> lastTaps_;
    std::string lastSignature_;
    // The values the signature is printed from, as they were when it was last printed: while they
    // hold, so does the signature, and the look between frames prints nothing.
    struct Raw {
        long counts[7] = {};
        double money[3] = {};
        int hp = 0;
        std::vector<std::pair<std::string, bool>> panels;
    };
    bool SameAsPrinted(int hp, float keyPieces);
    Raw raw_;
    bool rawValid_ = false;
    double lastProgress_ = 0;

    std::vector<std::pair<Evt, ListenerId>> listeners_;
    engine::Event<const std::string&, const std::string&, engine::LogType>::Token console_{};
    bool echo_ = true;
};

// ---- the policy ----

template <int K>
bool BoostUntried(const Bot& b, GameObject&) {
    return b.BoostUntried(K);
}
template <int K>
void BoostTapped(Bot& b, GameObject&) {
    b.BoostTapped(K);
}
template <int N>
bool PlaysWith(const Bot& b, GameObject&) {
    return b.cards() == N && b.GamesLeft() && b.HoldsEnoughCards();
}

// The whole policy, first rule first: the panel on top before the screen below it; on the game
// screen a slot spin before daubs, daubs before boosts, boosts before the next ball. Rules for
// objects a build does not have never fire.
//
// Video offers are never taken: the ad service never delivers a video, so they grant nothing, and
// the treasure box's one hides its own close button while it waits. The cat's offer is a video too;
// the bot opens it once a game and backs out, as a curious player would.
const Rule kPolicy[] = {
    // Tutorials: touch the guide wherever it points; close the help page it opens.
    {"GuidePanel/Shade", nullptr, nullptr},
    // Settings: the auto-daub switch as the run wants it, then back.
    {"SettingPanel/Box/AutoDaub/AutoDaubBtn", [](const Bot& b, GameObject&) { return b.AutoDaubToSet(); },
     nullptr},
    {"SettingPanel/Box/CloseBtn", nullptr, nullptr},
    {"HelpPanel/Box/CloseBtn", nullptr, nullptr},
    // The rating prompt: not now.
    {"CommentPanel/Box/CloseBtn", nullptr, nullptr},
    // Awards: collect every award panel.
    {"CommonAwardPanel/Box/CollectBtn", nullptr, nullptr},
    // Treasure box: pick closed boxes while keys are left, then leave.
    {"TreasureBoxPanel/Boxes/*/TreasureBox", [](const Bot& b, GameObject&) { return b.KeysLeft(); },
     [](Bot& b, GameObject& box) { b.BoxPicked(box); }},
    {"TreasureBoxPanel/CloseBtn", nullptr, nullptr},
    // Boost tips: use the free one; without a free use left, close and stop asking.
    {"ItemTipsPanel/Box/FreeBtn", nullptr, nullptr},
    {"ItemTipsPanel/Box/CloseBtn", nullptr, [](Bot& b, GameObject&) { b.BoostNotFree(); }},
    {"CatPanel/Box/BackBtn", nullptr, nullptr},
    // Out of balls: decline more (the offer is a video).
    {"AddBallPanel/Box/CloseBtn", nullptr, nullptr},
    // Too few cards for play again: close the offer (it is a video) and go home to wait.
    {"AddCardPanel/Box/CloseBtn", nullptr, [](Bot& b, GameObject&) { b.againRefused = true; }},
    // End of a game: decline the dollar doubling video; play again while games are left, else home
    // (home too while the auto-daub switch, on the home screen's settings, is not yet as asked).
    {"EndPanel/Box/Double/CloseBtn", nullptr, nullptr},
    {"EndPanel/Box/AgainBtn",
     [](const Bot& b, GameObject&) {
         return b.GamesLeft() && !b.againRefused && b.AgainFits() && !b.AutoDaubToSet();
     },
     [](Bot& b, GameObject&) { b.againRefused = true; }},  // a new game clears it
    {"EndPanel/Box/HomeBtn", nullptr, nullptr},
    // The round: every slot spin, every glowing number, each boost while free, the cat once, the
    // next ball.
    {"GamePanel/SlotGame/Machine/SpinBtn", [](const Bot& b, GameObject&) { return !b.Spinning(); },
     [](Bot& b, GameObject&) { b.SpinTapped(); }},
    {kCellsToDaub, [](const Bot& b, GameObject& c) { return Glows(c) && !b.Dead(c); },
     [](Bot& b, GameObject& c) { b.Daubed(c); }},
    {"GamePanel/Bottom/Buff1/Btn", BoostUntried<1>, BoostTapped<1>},
    {"GamePanel/Bottom/Buff2/Btn", BoostUntried<2>, BoostTapped<2>},
    {"GamePanel/Bottom/Buff3/Btn", BoostUntried<3>, BoostTapped<3>},
    {"GamePanel/CatBtn", [](const Bot& b, GameObject&) { return !b.catTapped; },
     [](Bot& b, GameObject&) { b.CatTapped(); }},
    {"GamePanel/Rack/CallBallBtn", nullptr, nullptr},
    // Home: the settings screen while its auto-daub switch is not as the run wants it.
    {"HomePanel/Top/SetBtn", [](const Bot& b, GameObject&) { return b.AutoDaubToSet(); }, nullptr},
    // Home: start the next game with the chosen card count once enough cards are held; until then
    // wait for the refill.
    {"HomePanel/PlayBtn1", PlaysWith<1>, nullptr},
    {"HomePanel/PlayBtn2", PlaysWith<2>, nullptr},
    {"HomePanel/PlayBtn3", PlaysWith<4>, nullptr},
};

// ---- finding objects ----

// A name and a path part: "Key*" takes every name that begins with "Key", "*" any name.
bool Fits(const std::string& name, const std::string& part) {
    if (!part.empty() && part.back() == '*')
        return name.compare(0, part.size() - 1, part, 0, part.size() - 1) == 0;
    return name == part;
}

void Match(GameObject& g, const std::vector<std::string>& parts, size_t i, std::vector<GameObject*>& out) {
    if (i == parts.size()) {
        out.push_back(&g);
        return;
    }
    for (size_t c = 0; c < g.childCount(); ++c) {
        GameObject* ch = g.GetChild(c);
        if (ch->activeSelf() && Fits(ch->name(), parts[i])) Match(*ch, parts, i + 1, out);
    }
}

// The panels showing, in the panel manager's order, while a look at the screen holds them: nothing
// opens or closes between two taps, and the bot asks for every rule's path in between.
const std::vector<GameObject*>* g_shown = nullptr;

void ShownNow(std::vector<GameObject*>& out) {
    out.clear();
    if (auto* ui = UIManager::Instance())
        for (auto& p : ui->panleList())
            if (p.go && p.go->activeInHierarchy()) out.push_back(p.go.get());
}

// A path the bot reads, split once, with the objects it found last. What a path finds depends on
// the open panels, the hierarchy, names and active flags alone, and every change to those moves the
// scene's order stamp; so the last answer stands while the stamp and the open panels are as they
// were (a look asks for every rule's path, and most looks come between frames that only animate).
struct LookedPath {
    explicit LookedPath(const char* path) : parts(SplitObjectPath(path)) {}
    std::vector<std::string> parts;
    std::vector<GameObject*> found;
    std::vector<GameObject*> panels;  // the open panels it was found under
    uint64_t stamp = 0;
    bool valid = false;
};

// Every showing object at a path whose first name is an open panel, in scene order. The answer is
// the path's own, good until the next lookup of that path.
const std::vector<GameObject*>& Showing(LookedPath& path) {
    const std::vector<std::string>& parts = path.parts;
    thread_local std::vector<GameObject*> shownNow;
    const std::vector<GameObject*>* shown = g_shown;
    if (!shown) {
        ShownNow(shownNow);
        shown = &shownNow;
    }
    if (path.valid && path.stamp == engine::Scene::orderStamp() && path.panels == *shown) return path.found;
    path.found.clear();
    if (!parts.empty())
        for (GameObject* go : *shown)
            if (go->name() == parts[0]) Match(*go, parts, 1, path.found);
    path.panels = *shown;
    path.stamp = engine::Scene::orderStamp();
    path.valid = true;
    return path.found;
}

// Holds the panels showing now for the lookups of one pass over the rules; Again() after a tap,
// which may open or close any.
class ShownPanels {
public:
    ShownPanels() {
        Again();
        g_shown = &shown_;
    }
    ~ShownPanels() { g_shown = nullptr; }
    ShownPanels(const ShownPanels&) = delete;
    ShownPanels& operator=(const ShownPanels&) = delete;
    void Again() { ShownNow(shown_); }

private:
    std::vector<GameObject*> shown_;
};

LookedPath& PathOf(const char* path) {
    // Keyed by the constant's address: the bot reads a handful of fixed paths.
    thread_local std::vector<std::pair<const char*, std::unique_ptr<LookedPath>>> paths;
    for (auto& [key, p] : paths)
        if (key == path) return *p;
    paths.emplace_back(path, std::make_unique<LookedPath>(path));
    return *paths.back().second;
}

GameObject* FirstShowing(const char* path) {
    const auto& all = Showing(PathOf(path));
    return all.empty() ? nullptr : all.front();
}

std::vector<LookedPath>& PolicyPaths() {
    thread_local std::vector<LookedPath> paths = [] {
        std::vector<LookedPath> v;
        for (const Rule& r : kPolicy) v.emplace_back(r.path);
        return v;
    }();
    return paths;
}

bool OpenPanel(const char* name) {
    auto* ui = UIManager::Instance();
    if (!ui) return false;
    for (auto& p : ui->panleList())
        if (p.go && p.go->activeInHierarchy() && p.go->name() == name) return true;
    return false;
}

std::string Number(double v, const char* format) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// ---- the bot ----

bool Bot::HoldsEnoughCards() const {
    GameObject* go = FirstShowing(kCardsHeld);
    auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
    if (!text) return true;  // nothing to read: press play and let the game say
    try {
        return std::stoi(text->text()) >= opts_.cards;
    } catch (const std::exception&) {
        return true;
    }
}

bool Bot::KeysLeft() const {
    for (GameObject* key : Showing(PathOf(kBoxKeys)))
        if (key) return true;
    return false;
}

bool Bot::AwaitsAutoDaub(GameObject& cell) {
    if (!opts_.autoDaub || !Glows(cell) || Dead(cell)) return false;
    auto* table = cell.GetComponent<TableCell>();
    if (!table || table->IsBingo()) return false;
    const auto& called = GamePanel::CurCallBigon;
    if (std::find(called.begin(), called.end(), table->Number()) == called.end()) return false;
    double now = driver_.simulatedSeconds();
    if (awaitingSince_ < 0) awaitingSince_ = now;
    if (now - awaitingSince_ < kAutoDaubPatience) return true;
    deadCells_.emplace_back(&cell);  // auto-daub leaves it: go on without it
    awaitingSince_ = -1;
    return false;
}

bool Bot::Tap() {
    ShownPanels shown;
    // The input lock covers the whole screen while a line pays or a box opens: nothing takes a tap.
    if (FirstShowing(kInputLock)) return false;
    auto& paths = PolicyPaths();
    for (size_t i = 0; i < paths.size(); ++i) {
        const Rule& rule = kPolicy[i];
        // Until the switch is on, the bot daubs as without it.
        if (opts_.autoDaub && SettingPanel::AutoDaub() && std::string_view(rule.path) == kCellsToDaub) {
            bool waiting = false;
            for (GameObject* go : Showing(paths[i])) waiting = AwaitsAutoDaub(*go) || waiting;
            if (waiting) return false;
            awaitingSince_ = -1;
            continue;
        }
        // A copy: the taps below may move the scene, and the rules' checks look paths up.
        thread_local std::vector<GameObject*> found;
        found = Showing(paths[i]);
        for (GameObject* go : found) {
            if (rule.when && !rule.when(*this, *go)) continue;
            engine::Ref<GameObject> target(go);
            const bool received = static_cast<bool>(engine::EventSystem::ClickObject(*go, false));
            shown.Again();
            if (!received) continue;
            if (!target) return true;  // gone with its panel
            Remember(*target);
            if (rule.tapped) rule.tapped(*this, *target);
            return true;
        }
    }
    return false;
}

std::string Bot::OpenPanels() const {
    std::string out;
    if (auto* ui = UIManager::Instance())
        for (auto& p : ui->panleList())
            if (p.go && p.go->activeInHierarchy()) out += (out.empty() ? "" : ", ") + p.go->name();
    return out.empty() ? "none" : out;
}

void Bot::CheckBalances(const std::string& when) {
    int gold = GameData::Get(keys::Gold);
    float dl = GameData::Get(keys::DL);
    int hp = GameData::Get(keys::Hp, GameData::StartHp);
    float key = GameData::Get(keys::KeyPieces);
    if (gold < 0) Fail("coins went negative (" + std::to_string(gold) + ") " + when);
    if (!(dl >= 0) || !std::isfinite(dl)) Fail("dollars went negative (" + Number(dl, "%g") + ") " + when);
    if (hp < 0 || hp > GameData::StartHp)
        Fail("cards out of 0 ... " + std::to_string(GameData::StartHp) + " (" + std::to_string(hp) + ") " +
             when);
    if (!(key >= 0) || !std::isfinite(key))
        Fail("key pieces went negative (" + Number(key, "%g") + ") " + when);
}

void Bot::CheckOpenPanels(const std::vector<std::string>& allowed, const std::string& where) {
    auto* ui = UIManager::Instance();
    if (!ui) return;
    int games = 0;
    for (auto& p : ui->panleList()) {
        if (!p.go) continue;
        const std::string& name = p.go->name();
        if (name == "GamePanel") ++games;
        bool fine = false;
        for (auto& a : allowed) fine = fine || a == name;
        if (!fine) Fail(name + " is still open " + where);
        if (name == "LockPanel")
            if (GameObject* lock = p.go->Find("Lock"); lock && lock->activeSelf())
                Fail("the input lock is still on " + where);
    }
    if (games > 1) Fail(std::to_string(games) + " game panels are open " + where);
}

// What changes while a game moves on: counts, balances and the panels on screen.
std::string Bot::Signature(int hp, float keyPieces) const {
    std::string sig = std::to_string(s_.games) + "|" + std::to_string(s_.balls_called) + "|" +
                      std::to_string(s_.daubs) + "|" + std::to_string(s_.slot_spins) + "|" +
                      std::to_string(s_.wheel_spins) + "|" + std::to_string(s_.treasure_boxes) + "|" +
                      std::to_string(s_.coins_won) + "|" + Number(s_.dollars_won, "%.4f") + "|" +
                      Number(s_.key_pieces_won, "%g") + "|" + std::to_string(hp) + "|" +
                      Number(keyPieces, "%g") + "|";
    if (auto* ui = UIManager::Instance())
        for (auto& p : ui->panleList())
            if (p.go) sig += p.go->name() + (p.go->activeInHierarchy() ? "+" : "-");
    return sig;
}

void Bot::Remember(GameObject& tapped) {
    std::string path = tapped.Path();
    if (path.rfind(kPanelRoot, 0) == 0) path = path.substr(std::string_view(kPanelRoot).size());
    if (lastTaps_.size() == kTapsRemembered) lastTaps_.erase(lastTaps_.begin());
    lastTaps_.push_back(path + " at " + Number(driver_.simulatedSeconds(), "%.1f") + " s");
}

std::string Bot::LastTaps() const {
    std::string out;
    for (auto& t : lastTaps_) out += (out.empty() ? "" : ", ") + t;
    return out.empty() ? "none" : out;
}

bool Bot::SameAsPrinted(int hp, float keyPieces) {
    const long counts[7] = {s_.games,       s_.balls_called,   s_.daubs,    s_.slot_spins,
                            s_.wheel_spins, s_.treasure_boxes, s_.coins_won};
    const double money[3] = {s_.dollars_won, s_.key_pieces_won, keyPieces};
    bool same = rawValid_ && std::equal(std::begin(counts), std::end(counts), std::begin(raw_.counts)) &&
                std::equal(std::begin(money), std::end(money), std::begin(raw_.money)) && hp == raw_.hp;
    bool samePanels = true;
    size_t n = 0;
    if (auto* ui = UIManager::Instance())
        for (auto& p : ui->panleList()) {
            if (!p.go) continue;
            const bool active = p.go->activeInHierarchy();
            if (samePanels && n < raw_.panels.size() && raw_.panels[n].second == active &&
                raw_.panels[n].first == p.go->name()) {
                ++n;
                continue;
            }
            if (samePanels) raw_.panels.resize(n);
            samePanels = false;
            raw_.panels.emplace_back(p.go->name(), active);
            ++n;
        }
    if (samePanels && n != raw_.panels.size()) {
        raw_.panels.resize(n);
        samePanels = false;
    }
    if (same && samePanels) return true;
    std::copy(std::begin(counts), std::end(counts), std::begin(raw_.counts));
    std::copy(std::begin(money), std::end(money), std::begin(raw_.money));
    raw_.hp = hp;
    rawValid_ = true;
    return false;
}

void Bot::Watchdog() {
    double now = driver_.simulatedSeconds();
    const int hp = GameData::Hp();
    const float keyPieces = GameData::Get(keys::KeyPieces);
    std::string sig;
    const bool same = SameAsPrinted(hp, keyPieces) || (sig = Signature(hp, keyPieces)) == lastSignature_;
    if (!same) {
        lastSignature_ = std::move(sig);
        lastProgress_ = now;
    } else if (now - lastProgress_ >= opts_.watchdogSeconds) {
        Fail("no progress for " + Number(now - lastProgress_, "%.0f") + " s of game time in game " +
             std::to_string(s_.games + 1) + "; open panels: " + OpenPanels() + "; last taps: " + LastTaps());
    }
    if (phase_ == Phase::Game && now - gameStart_ > opts_.gameSeconds)
        Fail("game " + std::to_string(s_.games + 1) + " has run for " + Number(now - gameStart_, "%.0f") +
             " s of game time without ending; open panels: " + OpenPanels() + "; last taps: " + LastTaps());
}

void Bot::Observe() {
    long made = BaseBingoGame::AutoDaubsMade();
    s_.daubs += made - autoDaubsSeen_;
    autoDaubsSeen_ = made;
    bool end = OpenPanel("EndPanel"), game = OpenPanel("GamePanel"), home = OpenPanel("HomePanel");
    Phase now = end ? Phase::End : game ? Phase::Game : home ? Phase::Home : phase_;
    std::string after = "after game " + std::to_string(s_.games);
    if (now != phase_) {
        if (now == Phase::End) {
            ++s_.games;
            after = "after game " + std::to_string(s_.games);
            lastGameCards_ = static_cast<int>(Showing(PathOf(kCards)).size());
            long lines = 0;
            GamePanel* g = GamePanel::Running();
            if (g)
                for (auto& card : g->cards())
                    if (card) lines += std::min(card->bingoTimes, card->maxBingoTime);
            s_.lines_paid += lines;
            // Every paid line becomes a slot spin that the bot plays before the game can end.
            long spins = s_.slot_spins - spinsAtStart_;
            if (g && g->gameObject()->Find(kSlotMachine) && spins < lines)
                Fail("game " + std::to_string(s_.games) + " paid " + std::to_string(lines) +
                     " lines but gave " + std::to_string(spins) + " slot spins");
            CheckBalances(after);
        } else if (now == Phase::Game) {
            if (phase_ == Phase::End)
                CheckOpenPanels(kAtGameStart, "when game " + std::to_string(s_.games + 1) + " starts");
            catTapped = againRefused = false;
            std::fill(std::begin(boostTried_), std::end(boostTried_), false);
            deadCells_.clear();
            awaitingSince_ = -1;
            spinTapped_ = -1;
            spinsAtStart_ = s_.slot_spins;
            gameStart_ = driver_.simulatedSeconds();
        } else if (now == Phase::Home && phase_ == Phase::End) {
            CheckOpenPanels(kAtHome, "on the home screen " + after);
        }
        phase_ = now;
    }
    // Game time the home screen waits for the cards to refill, the cost of a card count in time.
    bool waiting = phase_ == Phase::Home && GamesLeft() && !HoldsEnoughCards();
    double t = driver_.simulatedSeconds();
    if (waitingSince_ >= 0) s_.wait_seconds += t - waitingSince_;
    waitingSince_ = waiting ? t : -1;
    GameObject* wheel = phase_ == Phase::Game ? FirstShowing(kWheel) : nullptr;
    if (wheel && !wheelShown_) ++s_.wheel_spins;
    wheelShown_ = wheel != nullptr;
    if (phase_ == Phase::Home && !GamesLeft() && s_.games > 0) {
        driver_.RunFor(kSettleSeconds);
        CheckBalances(after);
        CheckOpenPanels(kAtHome, "on the home screen " + after);
        done_ = true;
    }
}

void Bot::Listen() {
    auto on = [this](Evt e, EvtListener fn) { listeners_.emplace_back(e, EvtCenter::On(e, std::move(fn))); };
    on(Evt::call_ball, [this](const Payload&) { ++s_.balls_called; });
    autoDaubsSeen_ = BaseBingoGame::AutoDaubsMade();
    on(Evt::finish_roll, [this](const Payload&) {
        ++s_.slot_spins;
        spinTapped_ = -1;
    });
    on(Evt::currency_record, [this](const Payload& p) {
        int id = ArgAs<int>(p, 0, 0);
        double amount = p && p->size() > 1 ? ValueNumber((*p)[1]) : 0;
        if (id == 1) s_.dollars_won += amount;
        if (id == 2) s_.coins_won += static_cast<long>(std::lround(amount));
    });
    on(Evt::add_key, [this](const Payload& p) {
        if (p && !p->empty()) s_.key_pieces_won += ValueNumber((*p)[0]);
    });
    echo_ = engine::Debug::Echo();
    engine::Debug::SetEcho(false);
    console_ = engine::Debug::messageReceived() +=
        [this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Log) {
                if (echo_ && opts_.verbose) std::fprintf(stderr, "%s\n", m.c_str());
                return;
            }
            if (echo_) std::fprintf(stderr, "[%s] %s\n", engine::LogTypeName(t), m.c_str());
            if (t != engine::LogType::Warning)
                Fail("console error in game " + std::to_string(s_.games + 1) + ": " + m);
        };
}

void Bot::Unlisten() {
    for (auto& [e, id] : listeners_) EvtCenter::Off(e, id);
    listeners_.clear();
    engine::Debug::messageReceived() -= console_;
    engine::Debug::SetEcho(echo_);
}

Outcome Bot::Play() {
    auto wallStart = std::chrono::steady_clock::now();
    double simStart = driver_.simulatedSeconds();
    long frameStart = driver_.frames();
    lastProgress_ = simStart;
    if (opts_.games <= 0) done_ = true;
    Listen();
    bool interrupted = false;
    while (!done_ && error_.empty()) {
        if (opts_.interrupted && *opts_.interrupted) {
            interrupted = true;
            error_ = "interrupted after " + std::to_string(s_.games) + " games";
            break;
        }
        if (engine::Application::isQuitting()) {
            Fail("the game quit after " + std::to_string(s_.games) + " games");
            break;
        }
        Observe();
        if (done_ || !error_.empty()) break;
        Watchdog();
        if (!error_.empty()) break;
        // A tap comes between frames: what it sets in the store joins the next frame's one commit.
        engine::PlayerPrefs::BeginFrame();
        int frames = Tap() ? kTapFrames : kIdleFrames;
        driver_.RunFrames(1);
        engine::PlayerPrefs::EndFrame();
        driver_.RunFrames(frames - 1);
    }
    Unlisten();
    s_.final_gold = GameData::Gold();
    s_.final_dl = GameData::DL();
    s_.final_hp = GameData::Hp();
    s_.sim_seconds = driver_.simulatedSeconds() - simStart;
    s_.frames = driver_.frames() - frameStart;
    s_.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return Outcome{s_, error_.empty(), error_, interrupted};
}

}  // namespace

namespace {

// How a worker's value joins the total (see BINGO_AUTOPLAY_SUMMARY_FIELDS).
enum class Merge { Sum, First, Cents, Millis, Caller };

// Each field prints with a format of its own type, checked as it compiles.
template <class T>
constexpr bool FormatFor(std::string_view f) {
    if constexpr (std::is_same_v<T, int>) {
        return f == "%d";
    } else if constexpr (std::is_same_v<T, long>) {
        return f == "%ld";
    } else {
        return std::is_same_v<T, double> && f.size() >= 2 && f.front() == '%' &&
               f.find('%', 1) == std::string_view::npos && f.find('l') == std::string_view::npos &&
               (f.back() == 'f' || f.back() == 'g');
    }
}
#define BINGO_SUMMARY_FORMAT(type, name, format, merge) \
    static_assert(FormatFor<type>(format), #name " prints with a format of its type");
BINGO_AUTOPLAY_SUMMARY_FIELDS(BINGO_SUMMARY_FORMAT)
#undef BINGO_SUMMARY_FORMAT

template <class T>
std::string Printed(T v, const char* format) {
    // JSON has no NaN or infinity.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

template <class T>
T FromNumber(double v) {
    if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(std::llround(v));
    } else {
        return v;
    }
}

// The sum of a and b as printed with 1 / unit as their last digit.
double SumAsPrinted(double a, double b, long long unit) {
    return static_cast<double>(std::llround(a * unit) + std::llround(b * unit)) / unit;
}

template <Merge M, class T>
void MergeField(T& total, T worker) {
    if constexpr (M == Merge::Sum) {
        total += worker;
    } else if constexpr (M == Merge::First) {
        if (!total) total = worker;
    } else if constexpr (M == Merge::Cents) {
        total = SumAsPrinted(total, worker, 100);
    } else if constexpr (M == Merge::Millis) {
        total = SumAsPrinted(total, worker, 1000);
    }
}

}  // namespace

std::string Summary::ToJson() const {
    std::string out;
#define BINGO_SUMMARY_WRITE(type, name, format, merge) \
    out += (out.empty() ? "{\"" : ", \"") + std::string(#name) + "\": " + Printed(name, format);
    BINGO_AUTOPLAY_SUMMARY_FIELDS(BINGO_SUMMARY_WRITE)
#undef BINGO_SUMMARY_WRITE
    return out + "}";
}

Outcome Run(const Options& opts, engine::headless::HeadlessDriver& driver) {
    Bot bot(opts, driver);
    return bot.Play();
}

std::optional<Summary> Summary::FromJson(const std::string& line) {
    Summary s;
    bool ok = true;
    auto field = [&](const char* key) -> double {
        std::string tag = std::string("\"") + key + "\": ";
        size_t at = line.find(tag);
        if (at == std::string::npos) {
            ok = false;
            return 0;
        }
        const char* start = line.c_str() + at + tag.size();
        char* end = nullptr;
        double v = std::strtod(start, &end);
        if (end == start || !std::isfinite(v)) ok = false;
        return v;
    };
#define BINGO_SUMMARY_READ(type, name, format, merge) s.name = FromNumber<type>(field(#name));
    BINGO_AUTOPLAY_SUMMARY_FIELDS(BINGO_SUMMARY_READ)
#undef BINGO_SUMMARY_READ
    if (!ok) return std::nullopt;
    return s;
}

// Sums of what was printed, so the merged line is the workers' lines added up to the last digit.
void Summary::Add(const Summary& o) {
#define BINGO_SUMMARY_MERGE(type, name, format, merge) MergeField<Merge::merge>(name, o.name);
    BINGO_AUTOPLAY_SUMMARY_FIELDS(BINGO_SUMMARY_MERGE)
#undef BINGO_SUMMARY_MERGE
}

namespace {

constexpr int kMaxWorkers = 1024;
pid_t g_workers[kMaxWorkers];
int g_workerCount = 0;
volatile std::sig_atomic_t g_parentSignal = 0;

void ForwardSignal(int sig) {
    g_parentSignal = sig;
    for (int i = 0; i < g_workerCount; ++i)
        if (g_workers[i] > 0) ::kill(g_workers[i], sig);
}

}  // namespace

std::optional<WorkerShare> SplitIntoWorkers(int jobs, int games, std::optional<int> seedOption, int& status) {
    status = 0;
    const int seed = seedOption ? *seedOption : static_cast<int>(std::random_device{}());
    jobs = std::clamp(jobs, 1, std::min(games, kMaxWorkers));
    auto wallStart = std::chrono::steady_clock::now();
    std::vector<int> pipes(static_cast<size_t>(jobs), -1);
    std::fflush(stdout);
    std::fflush(stderr);
    // Signals wait until every worker is known, so none is left out of the forwarding.
    struct sigaction forward {};
    forward.sa_handler = ForwardSignal;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGINT, &forward, nullptr);
    sigaction(SIGTERM, &forward, nullptr);
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, &old);
    for (int k = 0; k < jobs; ++k) {
        int fd[2];
        if (::pipe(fd) != 0) {
            std::fprintf(stderr, "bingo: autoplay: cannot start worker %d: %s\n", k + 1,
                         std::strerror(errno));
            status = 1;
            break;
        }
        pid_t pid = ::fork();
        if (pid < 0) {
            std::fprintf(stderr, "bingo: autoplay: cannot start worker %d: %s\n", k + 1,
                         std::strerror(errno));
            ::close(fd[0]);
            ::close(fd[1]);
            status = 1;
            break;
        }
        if (pid == 0) {
            for (int j = 0; j < k; ++j) ::close(pipes[static_cast<size_t>(j)]);
            ::close(fd[0]);
            ::dup2(fd[1], STDOUT_FILENO);
            ::close(fd[1]);
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            sigprocmask(SIG_SETMASK, &old, nullptr);
            WorkerShare share;
            share.index = k;
            share.games = games / jobs + (k < games % jobs ? 1 : 0);
            share.seed = static_cast<int>(static_cast<unsigned>(seed) + static_cast<unsigned>(k));
            return share;
        }
        ::close(fd[1]);
        pipes[static_cast<size_t>(k)] = fd[0];
        g_workers[g_workerCount++] = pid;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (status != 0)  // a worker could not start: stop the others rather than report a part as the whole
        for (int i = 0; i < g_workerCount; ++i) ::kill(g_workers[i], SIGTERM);

    Summary total;
    bool failed = status != 0;
    for (int k = 0; k < g_workerCount; ++k) {
        std::string out;
        char buf[4096];
        int fd = pipes[static_cast<size_t>(k)];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                break;
            }
        }
        ::close(fd);
        int ws = 0;
        while (::waitpid(g_workers[k], &ws, 0) < 0 && errno == EINTR) {
        }
        g_workers[k] = 0;
        auto summary = Summary::FromJson(out);
        if (summary)
            total.Add(*summary);
        else
            std::fprintf(stderr, "bingo: autoplay: worker %d ended without a summary\n", k + 1);
        bool clean = WIFEXITED(ws) && WEXITSTATUS(ws) == 0;
        if (!clean || !summary) failed = true;
    }
    total.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%s\n", total.ToJson().c_str());
    std::fflush(stdout);
    status = failed ? 1 : 0;
    if (int sig = g_parentSignal) {
        signal(sig, SIG_DFL);
        raise(sig);
    }
    return std::nullopt;
}

}  // namespace autoplay
