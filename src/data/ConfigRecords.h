#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "data/BaseConfig.h"

// The game's config record classes. Each lists its fields once, in table layout order after the id;
// the layout, the dump and the config compiler all follow that list. assets/config/README.md tells
// what the values are tuned for.

// Daily ad-view limits, one record per ad placement.
#define BINGO_ADRESTRICTION_FIELDS(F) \
    F(ConfigString, name)             \
    F(ConfigString, key)              \
    F(int32_t, max)                   \
    F(int32_t, free)
class ADRestriction final : public ConfigRecord<ADRestriction> {
public:
    static inline const ConfigInfo configInfo{"Configs/ADRestriction"};
    BINGO_CONFIG_FIELDS(ADRestriction, BINGO_ADRESTRICTION_FIELDS)
};

// Weighted award tables; collect_ids, cout and odds run in parallel.
#define BINGO_AWARDCONFIG_FIELDS(F) \
    F(ConfigString, name)           \
    F(ConfigInts, collect_ids)      \
    F(ConfigFloats, cout)           \
    F(ConfigInts, odds)
class AwardConfig final : public ConfigRecord<AwardConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/AwardConfig"};
    BINGO_CONFIG_FIELDS(AwardConfig, BINGO_AWARDCONFIG_FIELDS)
};

// Ball records of the caller and the cards.
#define BINGO_BINGOGAMECONFIG_FIELDS(F) \
    F(int32_t, collect_id)              \
    F(int32_t, odds)                    \
    F(int32_t, odds_ball)               \
    F(ConfigInts, ball_numbers)
class BingoGameConfig final : public ConfigRecord<BingoGameConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/BingoGameConfig"};
    BINGO_CONFIG_FIELDS(BingoGameConfig, BINGO_BINGOGAMECONFIG_FIELDS)
};

// Treasure-box levels of the box bar.
#define BINGO_BOXCONFIG_FIELDS(F) \
    F(ConfigString, name)         \
    F(float, per_score)           \
    F(float, total_score)         \
    F(ConfigInts, collect_ids)    \
    F(ConfigFloats, cout)         \
    F(ConfigInts, odds)
class BoxConfig final : public ConfigRecord<BoxConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/BoxConfig"};
    BINGO_CONFIG_FIELDS(BoxConfig, BINGO_BOXCONFIG_FIELDS)
};

// What a game's cells and lines pay by its card count, one record per count the home screen offers
// (id = cards): the fixed coins and the fixed dollars (by the player's game number, the last
// repeating) of a cell or line award. The calls, award cells and paid lines are the game's rules and
// stay in GamePanel.
#define BINGO_CARDCOUNTCONFIG_FIELDS(F) \
    F(ConfigString, name)               \
    F(float, cell_coins)                \
    F(ConfigFloats, cell_dollars)
class CardCountConfig final : public ConfigRecord<CardCountConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/CardCountConfig"};
    BINGO_CONFIG_FIELDS(CardCountConfig, BINGO_CARDCOUNTCONFIG_FIELDS)
};

// Display data of each award id.
#define BINGO_COLLECTCONFIG_FIELDS(F) \
    F(ConfigString, name)             \
    F(int32_t, type)                  \
    F(ConfigString, describe)         \
    F(ConfigStrings, path)            \
    F(ConfigString, spine_ani_name)
class CollectConfig final : public ConfigRecord<CollectConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/CollectConfig"};
    BINGO_CONFIG_FIELDS(CollectConfig, BINGO_COLLECTCONFIG_FIELDS)
};

// Dollar-award bands; range_award is [low, high) in cents.
#define BINGO_DLCONFIG_FIELDS(F) \
    F(float, range)              \
    F(ConfigInts, range_award)   \
    F(bool, is_specil_range)
class DLConfig final : public ConfigRecord<DLConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/DLConfig"};
    BINGO_CONFIG_FIELDS(DLConfig, BINGO_DLCONFIG_FIELDS)
};

// The redeem mail's addresses. The password field stays empty in shipped tables: the account's
// password is a setting.
#define BINGO_EMAILCONFIG_FIELDS(F) \
    F(ConfigString, user_name)      \
    F(ConfigString, user_pwd)       \
    F(ConfigString, receive_email_adress)
class EmailConfig final : public ConfigRecord<EmailConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/EmailConfig"};
    static constexpr std::string_view secretFields[] = {"user_pwd"};
    BINGO_CONFIG_FIELDS(EmailConfig, BINGO_EMAILCONFIG_FIELDS)
};

#define BINGO_EXCHANGECONDITIONSCONFIG_FIELDS(F) \
    F(ConfigString, name)                        \
    F(int32_t, condition)                        \
    F(int32_t, exchange)
class ExchangeConditionsConfig final : public ConfigRecord<ExchangeConditionsConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/ExchangeConditionsConfig"};
    BINGO_CONFIG_FIELDS(ExchangeConditionsConfig, BINGO_EXCHANGECONDITIONSCONFIG_FIELDS)
};

// Coin-award bands; range_award is [low, high).
#define BINGO_GOLDCONFIG_FIELDS(F) \
    F(float, range)                \
    F(ConfigInts, range_award)
class GoldConfig final : public ConfigRecord<GoldConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/GoldConfig"};
    BINGO_CONFIG_FIELDS(GoldConfig, BINGO_GOLDCONFIG_FIELDS)
};

// Player levels, used by position.
#define BINGO_LEVELCONFIG_FIELDS(F)  \
    F(int32_t, exp)                  \
    F(int32_t, unlock)               \
    F(int32_t, once_exp)             \
    F(ConfigInts, upgrade_awards_id) \
    F(ConfigFloats, upgrade_award_count)
class LevelConfig final : public ConfigRecord<LevelConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/LevelConfig"};
    BINGO_CONFIG_FIELDS(LevelConfig, BINGO_LEVELCONFIG_FIELDS)
};

// The prizes of the prize center.
#define BINGO_PRIZECONFIG_FIELDS(F) \
    F(ConfigString, name)           \
    F(int32_t, chips)               \
    F(ConfigString, path)           \
    F(ConfigString, description)    \
    F(ConfigString, puzzlePath)     \
    F(ConfigString, puzzleName)
class PrizeConfig final : public ConfigRecord<PrizeConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/PrizeConfig"};
    BINGO_CONFIG_FIELDS(PrizeConfig, BINGO_PRIZECONFIG_FIELDS)
};

// Progress bands of the prizes; award_rang holds a [low, high) pair per threshold of range.
#define BINGO_PRIZESERVERCONFIG_FIELDS(F) \
    F(ConfigString, name)                 \
    F(ConfigFloats, range)                \
    F(ConfigInts, award_rang)             \
    F(int32_t, cell)                      \
    F(float, max)
class PrizeServerConfig final : public ConfigRecord<PrizeServerConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/PrizeServerConfig"};
    BINGO_CONFIG_FIELDS(PrizeServerConfig, BINGO_PRIZESERVERCONFIG_FIELDS)
};

// Prizes of the scratch card.
#define BINGO_SCRATCHCARDCONFIG_FIELDS(F) \
    F(int32_t, collect_id)                \
    F(int32_t, prize_id)                  \
    F(int32_t, prize_max)                 \
    F(int32_t, iconCount)                 \
    F(float, awardCount)                  \
    F(int32_t, odds)
class ScratchCardConfig final : public ConfigRecord<ScratchCardConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/ScratchCardConfig"};
    BINGO_CONFIG_FIELDS(ScratchCardConfig, BINGO_SCRATCHCARDCONFIG_FIELDS)
};

// Shop items: item_type above 100 is a skin, otherwise the award id given.
#define BINGO_SHOPCONFIG_FIELDS(F) \
    F(ConfigString, name)          \
    F(float, coast)                \
    F(int32_t, coast_type)         \
    F(int32_t, item_type)          \
    F(int32_t, count)              \
    F(ConfigString, path)          \
    F(ConfigString, replacePath)   \
    F(ConfigString, des)
class ShopConfig final : public ConfigRecord<ShopConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/ShopConfig"};
    BINGO_CONFIG_FIELDS(ShopConfig, BINGO_SHOPCONFIG_FIELDS)
};

// Outcome rows of the slot machine; rows above 10 are the coin re-draw.
#define BINGO_SLOTSGAME1CONFIG_FIELDS(F) \
    F(ConfigString, name)                \
    F(int32_t, odds)                     \
    F(int32_t, collect_id)               \
    F(float, award)
class SlotsGame1Config final : public ConfigRecord<SlotsGame1Config> {
public:
    static inline const ConfigInfo configInfo{"Configs/SlotsGame1Config"};
    BINGO_CONFIG_FIELDS(SlotsGame1Config, BINGO_SLOTSGAME1CONFIG_FIELDS)
};

// Segments of the in-game award wheel; the one at position 11 is the no-win fallback.
#define BINGO_TURNTABLECONFIG_FIELDS(F) \
    F(int32_t, collect_id)              \
    F(float, cout)                      \
    F(int32_t, angle)                   \
    F(int32_t, probability)             \
    F(ConfigString, icon_path)          \
    F(ConfigFloats, localScale)
class TurntableConfig final : public ConfigRecord<TurntableConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/TurntableConfig"};
    BINGO_CONFIG_FIELDS(TurntableConfig, BINGO_TURNTABLECONFIG_FIELDS)
};

#define BINGO_YMXCONFIG_FIELDS(F) \
    F(float, range)               \
    F(ConfigInts, range_award)
class YmxConfig final : public ConfigRecord<YmxConfig> {
public:
    static inline const ConfigInfo configInfo{"Configs/YmxConfig"};
    BINGO_CONFIG_FIELDS(YmxConfig, BINGO_YMXCONFIG_FIELDS)
};

// Every record class, for the tools, the data checks and the tests that work on all tables by name.
struct ConfigClass {
    std::string_view name;  // "AwardConfig"
    std::string_view path;  // its table's resource path
    std::span<const ConfigFieldSpec> fields;
    std::shared_ptr<BaseConfig> (*make)();
    // Reads a table's bytes as the game's loader does (duplicates reported and dropped) into `out`, in
    // table order; returns the index after the last record. Failures raise DataError, leaving in
    // `out` what was read before.
    int (*parse)(std::span<const uint8_t> data, std::vector<std::shared_ptr<const BaseConfig>>& out);
};

// In name order.
std::span<const ConfigClass> ConfigClasses();
const ConfigClass* FindConfigClass(std::string_view name);
