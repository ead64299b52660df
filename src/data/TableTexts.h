#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "data/BaseConfig.h"

class ShopConfig;
class PrizeConfig;

// The texts of the tables' rows that players read (shop items, prizes) go through the language files
// under a key made of the table, the row's id and the field: "tables.shop.3.name". The table keeps
// its own text as it is: it is the English, and what shows for a row no language file names, so the
// compiled tables and their checks stay as they were.
namespace TableTexts {

std::string Key(std::string_view table, int id, std::string_view field);
// The row's text in the current language, else the table's own (empty when it has none).
std::string Get(std::string_view table, int id, std::string_view field, const ConfigString& own);

std::string Name(const ShopConfig& row);
std::string Des(const ShopConfig& row);
std::string Name(const PrizeConfig& row);
// Holds "{0}" where the pieces needed go.
std::string Description(const PrizeConfig& row);
std::string PuzzleName(const PrizeConfig& row);

struct Shown {
    std::string key;
    std::string own;  // the table's text
};
// Every text above for every row of the loaded tables (rows without a text left out): what the
// language files must carry.
std::vector<Shown> All();

}  // namespace TableTexts
