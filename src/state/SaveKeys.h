#pragma once
#include <string>
#include <type_traits>

// Every key the game keeps in the preference store, said once: its stored name (letter for letter
// what older builds wrote, so their stores read as before), its type and its default. A key read or
// written under a name not listed here is a fault; tests/state/save_keys_test.cpp plays the game and
// checks every key it leaves behind against these lists.
namespace keys {

// A string key's default is a literal, so that the fixed keys stay constant expressions.
template <class T>
using DefaultOf = std::conditional_t<std::is_same_v<T, std::string>, const char*, T>;

template <class T, class Name>
struct BasicKey {
    using Type = T;
    Name name;
    DefaultOf<T> def;
};

// A value that a key of type T takes as it is: text for text, a number that does not narrow.
// clang-format off
template <class V, class T>
concept Fits = requires(V v) { T{v}; } &&
               (!std::is_same_v<T, std::string> || std::is_convertible_v<V, std::string>);
// clang-format on

// A key of fixed name.
template <class T>
using Key = BasicKey<T, const char*>;
// One key of a numbered family ("Item_" + id ...), named when it is asked for.
template <class T>
using FamilyKey = BasicKey<T, std::string>;

// ---- currencies and progress ----
inline constexpr Key<int> Gold{"gold", 0};
inline constexpr Key<float> DL{"dl", 0.0f};
inline constexpr Key<int> Hp{"Hp", 10};                // read with GameData::StartHp as the default
inline constexpr Key<int> HpCutDown{"HpCutDown", 90};  // read with GameData::RecoverHpTimeInterval
inline constexpr Key<float> KeyPieces{"Key", 0.0f};
inline constexpr Key<int> ScratchCard{"ScratchCard", 0};
inline constexpr Key<int> Lv{"Lv", 1};
inline constexpr Key<int> CurExp{"CurExp", 0};
inline constexpr Key<float> Ymx{"YMX", 0.0f};  // the gift-card balance, dollars
inline constexpr Key<int> Zs{"ZS", 0};         // the diamond balance
inline constexpr Key<int> BoxLevel{"BoxLevel", 1};
inline constexpr Key<float> BoxProgress{"BoxProgress", 0.0f};
inline constexpr Key<float> LastBoxProgress{"LastBoxProgress", 0.33333334f};

// ---- days and daily counters ----
inline constexpr Key<std::string> LastPlayDate{"LastPlayDate", ""};  // "yyyy-MM-dd HH:mm:ss"
inline constexpr Key<int> GameDays{"GameDays", 1};
inline constexpr Key<int> GameTime{"GameTime", 0};  // games played
inline constexpr Key<int> FirstLoging{"FirstLoging", 0};
inline constexpr Key<int> SpinIntersTime{"SpinIntersTime", 5};
inline constexpr Key<int> ScratchMaxPlayTimes{"SCRATCH_MAX_PLAY_TIMES",
                                              50};  // read with GameData::ScratchTimes
inline constexpr Key<int> ScratchFreePlayTimes{"SCRATCH_FREE_PLAY_TIMES", 2};  // written only
inline constexpr Key<int> GetSpinTimes{"GetSpinTimes", 0};                     // written only
inline constexpr Key<int> BuffTimes{"BuffTimes", 5};                           // written only
inline constexpr Key<int> DailyFreeBall{"DailyFreeBall", 20};                  // written only
inline constexpr Key<int> UserAdCount{"UserAdCount", 0};
inline constexpr Key<float> UserCost{"UserCost", 0.0f};

// ---- one-time guides and flags ----
inline constexpr Key<int> CallBallGuide{"CallBallGuide", 0};
inline constexpr Key<int> CardBingo{"CardBingo", 0};
inline constexpr Key<int> FistDlTable{"FistDlTable", 0};

// ---- settings and looks ----
inline constexpr Key<int> MusicVolume{"MusicVolume", 1};
inline constexpr Key<int> SoundVolume{"SoundVolume", 1};
inline constexpr Key<int> AutoDaub{"AutoDaub", 0};
inline constexpr Key<std::string> CardSkin{"CardSkin", "Texture/bg/zhudiban"};
inline constexpr Key<std::string> SceneSkin{"SceneSkin", "Texture/bg/bj"};
// The language the player picked ("en", "cn"); empty until then, and each start follows the system.
inline constexpr Key<std::string> Language{"Language", ""};

// ---- the player and the redeem side ----
inline constexpr Key<std::string> UserGuid{"UserGuid", ""};
inline constexpr Key<std::string> FistLoginTime{"FistLoginTime", ""};
inline constexpr Key<std::string> FistLoginAppVersion{"FistLoginAppVersion", ""};
inline constexpr Key<std::string> UserAccount{"USER_ACCOUNT", ""};  // read only; no build writes it
inline constexpr Key<int> CommentRated{"CommentRated", 0};
inline constexpr Key<int> CommentTimes{"CommentTimes", 0};
inline constexpr Key<std::string> CommentDate{"CommentDate", ""};
inline constexpr Key<std::string> ExchangedPrize{"EXCHANGED_PRIZE", ""};  // prize ids, each + "|"
inline constexpr Key<std::string> RedeemPending{"REDEEM_PENDING", ""};

inline constexpr const char* kFixed[] = {Gold.name,
                                         DL.name,
                                         Hp.name,
                                         HpCutDown.name,
                                         KeyPieces.name,
                                         ScratchCard.name,
                                         Lv.name,
                                         CurExp.name,
                                         Ymx.name,
                                         Zs.name,
                                         BoxLevel.name,
                                         BoxProgress.name,
                                         LastBoxProgress.name,
                                         LastPlayDate.name,
                                         GameDays.name,
                                         GameTime.name,
                                         FirstLoging.name,
                                         SpinIntersTime.name,
                                         ScratchMaxPlayTimes.name,
                                         ScratchFreePlayTimes.name,
                                         GetSpinTimes.name,
                                         BuffTimes.name,
                                         DailyFreeBall.name,
                                         UserAdCount.name,
                                         UserCost.name,
                                         CallBallGuide.name,
                                         CardBingo.name,
                                         FistDlTable.name,
                                         MusicVolume.name,
                                         SoundVolume.name,
                                         AutoDaub.name,
                                         CardSkin.name,
                                         SceneSkin.name,
                                         Language.name,
                                         UserGuid.name,
                                         FistLoginTime.name,
                                         FistLoginAppVersion.name,
                                         UserAccount.name,
                                         CommentRated.name,
                                         CommentTimes.name,
                                         CommentDate.name,
                                         ExchangedPrize.name,
                                         RedeemPending.name};

// ---- numbered families ----
// A family's name is its prefix and then its form: '#' a decimal number, '*' an identifier of
// letters and digits.
struct Family {
    const char* prefix;
    const char* form;
};
inline constexpr Family kItem{"Item_", "#"};                    // 1: the shop skin is owned
inline constexpr Family kGuide{"Guide_", "#"};                  // 1: the guide was shown
inline constexpr Family kPrize{"Prize_", "#"};                  // pieces held of a prize
inline constexpr Family kMyPuzzle{"MyPuzzle_", "#"};            // prize id in a puzzle slot; 11 empty
inline constexpr Family kYmx{"YMX_", "#_#"};                    // gift card, piece: pieces held
inline constexpr Family kYmxLimit{"YMX_Limit_", "#"};           // the gift card's piece never drawn
inline constexpr Family kDailyFreeBuff{"DailyFreeBuff_", "#"};  // 1: today's free boost is there
inline constexpr Family kFirstGameAd{"FirstGameAd_", "#"};      // read only
inline constexpr Family kUnlockGame{"UnlockGame_", "#"};        // 1: the level unlocked the game
inline constexpr Family kAddressSave{"ADDRESS_SAVE_", "#"};     // the mailing address, line by line
inline constexpr Family kRedeemOutbox{"REDEEM_OUTBOX_", "*"};   // a request not yet settled
inline constexpr Family kFamilies[] = {kItem,       kGuide,       kPrize,         kMyPuzzle,
                                       kYmx,        kYmxLimit,    kDailyFreeBuff, kFirstGameAd,
                                       kUnlockGame, kAddressSave, kRedeemOutbox};

inline FamilyKey<int> Item(int id) {
    return {kItem.prefix + std::to_string(id), 0};
}
inline FamilyKey<int> Guide(int id) {
    return {kGuide.prefix + std::to_string(id), 0};
}
inline FamilyKey<float> Prize(int id) {
    return {kPrize.prefix + std::to_string(id), 0.0f};
}
inline FamilyKey<int> MyPuzzle(int slot) {
    return {kMyPuzzle.prefix + std::to_string(slot), 11};
}
inline FamilyKey<int> YmxPiece(int id, int piece) {
    return {kYmx.prefix + std::to_string(id) + "_" + std::to_string(piece), 0};
}
inline FamilyKey<int> YmxLimit(int id) {
    return {kYmxLimit.prefix + std::to_string(id), 1};
}
inline FamilyKey<int> DailyFreeBuff(int kind) {
    return {kDailyFreeBuff.prefix + std::to_string(kind), 0};
}
inline FamilyKey<int> FirstGameAd(int id) {
    return {kFirstGameAd.prefix + std::to_string(id), 0};
}
inline FamilyKey<int> UnlockGame(int id) {
    return {kUnlockGame.prefix + std::to_string(id), 0};
}
inline FamilyKey<std::string> AddressSave(int line) {
    return {kAddressSave.prefix + std::to_string(line), ""};
}
inline std::string RedeemOutbox(const std::string& id) {
    return kRedeemOutbox.prefix + id;
}

// ---- keys named by the ad table ----
// Each ADRestriction record's `key` counts today's views, and key + "_Ad_Limit" holds its limit.
inline constexpr const char* kAdLimitSuffix = "_Ad_Limit";
inline FamilyKey<int> AdViews(const std::string& tableKey) {
    return {tableKey, 0};
}
inline FamilyKey<int> AdLimit(const std::string& tableKey) {
    return {tableKey + kAdLimitSuffix, 0};
}

}  // namespace keys
