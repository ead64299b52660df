#include "data/ConfigRecords.h"

#include <array>

#include "data/ConfigMgr.h"

namespace {

template <class T>
int ParseInto(std::span<const uint8_t> data, std::vector<std::shared_ptr<const BaseConfig>>& out) {
    ConfigMap<T> table;
    // Runs after success and failure alike, so records read before a DataError still reach out. It
    // appends, leaving earlier contents of out in place.
    auto flush = [&] { out.insert(out.end(), table.begin(), table.end()); };
    try {
        int end = ParseConfigTable<T>(data, table);
        flush();
        return end;
    } catch (const DataError&) {
        flush();
        throw;
    }
}

template <class T>
ConfigClass Describe(std::string_view name) {
    return {name, T::configInfo.Path, T::Specs(),
            [] { return std::shared_ptr<BaseConfig>(std::make_shared<T>()); }, &ParseInto<T>};
}

}  // namespace

std::span<const ConfigClass> ConfigClasses() {
    static const std::array classes = {
        Describe<ADRestriction>("ADRestriction"),
        Describe<AwardConfig>("AwardConfig"),
        Describe<BingoGameConfig>("BingoGameConfig"),
        Describe<BoxConfig>("BoxConfig"),
        Describe<CardCountConfig>("CardCountConfig"),
        Describe<CollectConfig>("CollectConfig"),
        Describe<DLConfig>("DLConfig"),
        Describe<EmailConfig>("EmailConfig"),
        Describe<ExchangeConditionsConfig>("ExchangeConditionsConfig"),
        Describe<GoldConfig>("GoldConfig"),
        Describe<LevelConfig>("LevelConfig"),
        Describe<PrizeConfig>("PrizeConfig"),
        Describe<PrizeServerConfig>("PrizeServerConfig"),
        Describe<ScratchCardConfig>("ScratchCardConfig"),
        Describe<ShopConfig>("ShopConfig"),
        Describe<SlotsGame1Config>("SlotsGame1Config"),
        Describe<TurntableConfig>("TurntableConfig"),
        Describe<YmxConfig>("YmxConfig"),
    };
    return classes;
}

const ConfigClass* FindConfigClass(std::string_view name) {
    for (const auto& c : ConfigClasses())
        if (c.name == name) return &c;
    // An unknown name gives null; the match is exact, including case.
    return nullptr;
}
