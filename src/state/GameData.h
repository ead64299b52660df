#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Value.h"
#include "engine/core/DateTime.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "state/SaveKeys.h"

class LevelConfig;
class PrizeServerConfig;

// One reward: an award id (the collect ids of the award tables) and its amount.
struct CommonAward {
    int collectId = 0;
    int other = 0;  // the prize id of a prize puzzle piece, otherwise 0
    float count = 0;

    CommonAward() = default;
    CommonAward(int cid, float ct, int co) : collectId(cid), other(co), count(ct) {}
};

// ---- prize-center data ----

struct Prize {
    int Id = 0;
    std::string Count;  // the progress as shown
};

struct MyPuzzle {
    int Id = 11;  // prize id in the slot; 11 = empty
    int position = 0;
};

struct PrizwCenter {
    std::string UserID, Time, Content;
    std::vector<std::string> imgSrc;
};

struct RaffleHistory {
    std::string historyRound, historyWinNumber;
    bool win = false;
    std::vector<std::string> myHistoryCode = std::vector<std::string>(6);
};

struct RaffleDraw {
    int time = 0;
    std::vector<std::string> myRaffleCode = std::vector<std::string>(6);
    RaffleHistory history;
};

struct CashRank {
    std::string userId, amount = "1", data, share;
};

// What the prize center shows; rebuilt by every prize request. The lists are shared so that a holder
// of an old list sees it emptied when the data is replaced.
class MyPrize {
public:
    std::shared_ptr<std::vector<Prize>> _prizeList;
    std::shared_ptr<std::vector<MyPuzzle>> _puzzleList;
    std::shared_ptr<PrizwCenter> _prizeCenter;

    void ClearData() {
        if (_prizeList && _puzzleList) {
            _prizeList->clear();
            _puzzleList->clear();
        }
    }
};

// The player's state and economy over the preference store: every property reads the store on each
// get and writes it on each set. Setters announce their changes through the event center.
class GameData {
public:
    // ---- run-time statics ----
    static inline int ScratchTimes = 50;
    static inline int RevoverHp = 0;
    static inline bool TipsBreak = false;
    static inline std::vector<std::shared_ptr<const LevelConfig>> levelConfigs;
    static inline int StartHp = 10;
    static inline int RecoverHpTimeInterval = 90;
    static inline int DailyFreeBall = 20;
    static inline int lastGold = 0;
    static inline float lastDL = 0;
    static inline float lastKey = 0;
    static inline bool isMove = false;
    static inline bool isOrganic = true;

    static GameData& Instance();
    MyPrize MyPrizeData;

    // ---- store access ----
    template <class T>
    static T GetData(const std::string& key, const T& def) {
        if constexpr (std::is_same_v<T, std::string>)
            return engine::PlayerPrefs::GetString(key, def);
        else if constexpr (std::is_same_v<T, int>)
            return engine::PlayerPrefs::GetInt(key, def);
        else if constexpr (std::is_same_v<T, float>)
            return engine::PlayerPrefs::GetFloat(key, def);
        else
            return def;
    }
    static std::string GetData(const std::string& key, const char* def) {
        return GetData<std::string>(key, def);
    }
    template <class T>
    static void SetData(const std::string& key, const T& value) {
        if constexpr (std::is_same_v<T, std::string>)
            engine::PlayerPrefs::SetString(key, value);
        else if constexpr (std::is_same_v<T, int>)
            engine::PlayerPrefs::SetInt(key, value);
        else if constexpr (std::is_same_v<T, float>)
            engine::PlayerPrefs::SetFloat(key, value);
    }
    static void SetData(const std::string& key, const char* value) { SetData<std::string>(key, value); }
    // The same through a listed key (state/SaveKeys.h): the key gives the type, and a value that
    // would narrow to it (a double to a float, a float to an int) does not compile.
    template <class T, class N>
    static T Get(const keys::BasicKey<T, N>& key) {
        return GetData<T>(key.name, key.def);
    }
    template <class T, class N>
    static T Get(const keys::BasicKey<T, N>& key, const std::type_identity_t<T>& def) {
        return GetData<T>(key.name, def);
    }
    template <class T, class N, class V>
    requires keys::Fits<V, T>
    static void Set(const keys::BasicKey<T, N>& key, const V& value) { SetData<T>(key.name, value); }

    // ---- checked reads and sums ----
    // The stored value of key, clamped to lo ... hi with a warning naming the key when the store holds
    // one outside (a hand edit, an older build): the nearest sound value, never a silent default.
    static int GetRanged(const std::string& key, int def, int lo, int hi);
    static float GetRanged(const std::string& key, float def, float lo, float hi);
    template <class T, class N>
    static T GetRanged(const keys::BasicKey<T, N>& key, std::type_identity_t<T> lo,
                       std::type_identity_t<T> hi) {
        return GetRanged(std::string(key.name), key.def, lo, hi);
    }
    template <class T, class N>
    static T GetRanged(const keys::BasicKey<T, N>& key, std::type_identity_t<T> def,
                       std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
        return GetRanged(std::string(key.name), def, lo, hi);
    }
    // value + amount, saturated to 0 ... INT_MAX (whole part of amount), so a win at the limit stays there.
    static int SaturatedAdd(int value, double amount);
    static constexpr float kMaxDL = 100000.0f;  // dollars: cents stay exact in a float below it
    static constexpr float kMaxKeyPieces =
        1000.0f;  // "Key": a box opens at 30, so far more than play gathers

    // ---- currencies and counters ----
    static int Gold();
    static void Gold(int value);
    static float DL();
    static void DL(float value);
    static int Hp();
    static void Hp(int value);
    static int ScratchCard();
    static void ScratchCard(int value);
    static int Lv();
    static void Lv(int ignored);  // adds one step of experience
    static bool SpinInters();
    static void SpinInters(bool ignored);  // counts one slot spin
    // The settings' auto-daub switch, off until the player turns it on: called numbers daub
    // themselves.
    static bool AutoDaub();
    static void AutoDaub(bool on);
    static float GetLvExp();
    // Fills levelConfigs from the level table (the level feature reads it).
    static void LoadLevelConfigs();

    static void SetSkin(int tp, const std::string& val);
    static std::string GetSkin(int tp);

    // ---- day change and first start ----
    // Days from the last play date (lastPlay when given, else the stored "LastPlayDate") to today.
    static int CrossDayCheck(std::optional<engine::DateTime> lastPlay = std::nullopt);
    // The daily reset when lastPlay (as above) lies on an earlier day, and the first start's set-up,
    // each saved whole; also fills in first-start keys missing beside "FirstLoging".
    static void Init(std::optional<engine::DateTime> lastPlay = std::nullopt);

    // ---- rewards ----
    // How a won reward reaches the player: the top bar's flying effect. Until a top bar is there, the
    // default credits at once.
    using EffectSeam =
        std::function<void(int type, double count, Action func, engine::GameObject* parent, bool isFlyKey)>;
    static void SetEffectSeam(EffectSeam seam);
    static void PlayGetEffect(int type, double count, Action func, engine::GameObject* parent, bool isFlyKey);

    static void CollectAward(int awarType, double awards, engine::GameObject* parent = nullptr,
                             bool isFlyKey = true);
    static std::optional<CommonAward> GetRandomAward(int id);
    static std::optional<CommonAward> GetSingleAward(int id);
    static float GetGoldAward();
    static float GetDlAward();
    // The cents a dollar award drawn now can pay, lowest and highest (the band of the balance), for
    // showing what a dollar prize is worth before it is drawn; none past the last band.
    static std::optional<std::pair<int, int>> DlAwardCents();
    static int GetYmxAward(int id);
    static void SetYmx(int id, int index, int val);
    static int GetYmx(int id, int index);
    static bool CanbeCollect(int collectid);
    static bool IsLimit(int collectId);
    static bool IsOrganic() { return isOrganic; }
    static void SetAdPlayTimes(int id);
    static bool CheckAdLimit(int id);
    static float GetOddsByAd();
    static int GetAdCD();
    static int RandWithOutArry(int from, int to, const std::vector<int>& withOut);

    // ---- prize center ----
    static std::vector<std::string> RequestPrizeData(int type, int pos);
    static void SetPrizeData(std::shared_ptr<std::vector<Prize>> prizeList,
                             std::shared_ptr<std::vector<MyPuzzle>> puzzleList,
                             std::shared_ptr<PrizwCenter> prizwCenter);
    static float GetPuzzleAward(const PrizeServerConfig& conf);

private:
    static void SelectAll();
    static void RandPuzzleId();
    static std::vector<std::string> RequestPuzzleData(int pos);
    static std::vector<std::string> RequestTurntable();
    static void RequestAward();
};
