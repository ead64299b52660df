#include "data/TableTexts.h"

#include "core/I18NMgr.h"
#include "data/ConfigMgr.h"
#include "data/ConfigRecords.h"

namespace TableTexts {
namespace {
constexpr std::string_view kShop = "shop";
constexpr std::string_view kPrize = "prize";

// Each shown field once: its part of the key and where the row holds it.
template <class R>
struct Field {
    std::string_view name;
    const ConfigString& (R::*get)() const;
};
constexpr Field<ShopConfig> kShopFields[] = {{"name", &ShopConfig::name}, {"des", &ShopConfig::des}};
constexpr Field<PrizeConfig> kPrizeFields[] = {{"name", &PrizeConfig::name},
                                               {"description", &PrizeConfig::description},
                                               {"puzzle_name", &PrizeConfig::puzzleName}};

template <class R, size_t N>
std::string Read(std::string_view table, const Field<R> (&fields)[N], size_t i, const R& row) {
    return Get(table, row.id(), fields[i].name, (row.*fields[i].get)());
}

template <class R, size_t N>
void Collect(std::string_view table, const Field<R> (&fields)[N], std::vector<Shown>& out) {
    for (const auto& row : ConfigMgr::Instance()->GetAllConfig<R>())
        for (const Field<R>& f : fields)
            if (const ConfigString& own = (*row.*f.get)(); own && !own->empty())
                out.push_back({Key(table, row->id(), f.name), *own});
}
}  // namespace

std::string Key(std::string_view table, int id, std::string_view field) {
    std::string key = "tables.";
    key.append(table).append(".").append(std::to_string(id)).append(".").append(field);
    return key;
}

std::string Get(std::string_view table, int id, std::string_view field, const ConfigString& own) {
    return I18NMgr::GetStrOr(Key(table, id, field), own.value_or(""));
}

std::string Name(const ShopConfig& row) {
    return Read(kShop, kShopFields, 0, row);
}
std::string Des(const ShopConfig& row) {
    return Read(kShop, kShopFields, 1, row);
}
std::string Name(const PrizeConfig& row) {
    return Read(kPrize, kPrizeFields, 0, row);
}
std::string Description(const PrizeConfig& row) {
    return Read(kPrize, kPrizeFields, 1, row);
}
std::string PuzzleName(const PrizeConfig& row) {
    return Read(kPrize, kPrizeFields, 2, row);
}

std::vector<Shown> All() {
    std::vector<Shown> out;
    Collect(kShop, kShopFields, out);
    Collect(kPrize, kPrizeFields, out);
    return out;
}

}  // namespace TableTexts
