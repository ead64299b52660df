#pragma once
#include <string>
#include <unordered_map>

// The texts of numbers on screen and in records.
namespace Utils {

// The number text of every amount on screen: with isUnit a K/M/B/T suffix and two decimals, with
// isComma thousands grouped and two decimals; a ".00" fraction is dropped.
std::string NumberFormat(double num, bool isUnit, bool isComma);
// A float in its shortest decimal text that reads back the same (0.05, 1, 12.5).
std::string FloatText(float v);
// The number as sprite tags of the rich-text number font: 12.5 ->
// <sprite=1><sprite=2><sprite=13><sprite=5>.
std::string TMP(double num);
void CreatTmpDic();
// Character -> sprite tag, filled by CreatTmpDic.
extern std::unordered_map<char, std::string> TmpDic;

}  // namespace Utils
