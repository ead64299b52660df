#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/BaseConfig.h"
#include "data/ConfigRecords.h"

// Config table sources: a JSON array of records, each an object with exactly the record's field names.
//
// Ints must be whole numbers within int32, floats any finite number within float's range, bools true or
// false, strings a text or null (null and "" both store the count 0, which the game loads as no string),
// arrays JSON arrays of their element kind. Texts are stored exactly as they stand.

// The records of one table source in file order. Every problem is appended to `errors` as
// "file: record id N: field: what" (or "file: record at position K: ..." when the id itself is bad,
// "file: line L, column C: ..." for malformed JSON); a record with a problem is left out.
std::vector<std::shared_ptr<const BaseConfig>> ReadJsonTable(const ConfigClass& cls, std::string_view text,
                                                             const std::string& file,
                                                             std::vector<std::string>& errors);

// The table's bytes as the game reads them: the record count, then each record's layout.
std::vector<uint8_t> EncodeTable(const std::vector<std::shared_ptr<const BaseConfig>>& records);
