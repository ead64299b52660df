#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/BaseConfig.h"

// What the game expects of its config data beyond the layouts: weights, parallel arrays, record
// counts, the records other tables and the screens rely on. The config compiler refuses to build
// tables that fail, and the tests run the same checks on the shipped tables.

struct ConfigProblem {
    std::string table;          // record class name
    std::optional<int32_t> id;  // the record, when the problem is one record's
    std::string field;          // empty when the problem is not one field's
    std::string what;
};

// The records of each table by class name, in table order. A table that is absent counts as empty.
using ConfigSet = std::map<std::string, std::vector<std::shared_ptr<const BaseConfig>>, std::less<>>;

// Every problem found, table by table in name order.
std::vector<ConfigProblem> CheckConfigs(const ConfigSet& tables);

// "file: record id N: field: what", leaving out the parts the problem has not.
std::string FormatConfigProblem(const ConfigProblem& problem, std::string_view file);
