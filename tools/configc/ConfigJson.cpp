/*
 * Turns a JSON table into typed config records and packs records into bytes. ReadJsonTable parses
 * the text, then walks each record against the field list of its ConfigClass, converting values
 * through ToValue and storing them by field index. The converters never throw for a wrong type:
 * they return nothing and leave the reason in a string, to which the caller adds file, record and
 * field. EncodeTable works on finished records and reports failure by throwing.
 */
#include "configc/ConfigJson.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "data/Stream.h"
#include "data/Util.h"

using nlohmann::json;

namespace {

// What a JSON value is, for messages.
std::string Describe(const json& j) {
    // Whole numbers and fractions are told apart and quoted with their value, since 1.0 where an
    // int is wanted would otherwise be a puzzling error.
    switch (j.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "the whole number " + j.dump();
        case json::value_t::number_float:
            return "the number " + j.dump();
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// Each returns the value, or nothing with `why` set.
std::optional<int32_t> ToInt(const json& j, std::string& why) {
    // Tests how the number was written, not its value, so 1.0 is refused although it is whole.
    if (j.is_number_integer()) {
        // The parser stores non-negative integers as unsigned and negative ones as signed. Each is
        // compared in its own type, because reading a huge unsigned value as int64 first could
        // wrap it into range. 3000000000 fails here, and -2147483648 still passes.
        bool fits = j.is_number_unsigned()
                        ? j.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}
                        : j.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              j.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (fits) return static_cast<int32_t>(j.get<int64_t>());
        why = j.dump() + " does not fit in int32";
        return std::nullopt;
    }
    why = "expected an int32, found " + Describe(j);
    return std::nullopt;
}

std::optional<float> ToFloat(const json& j, std::string& why) {
    if (!j.is_number()) {
        why = "expected a float, found " + Describe(j);
        return std::nullopt;
    }
    // Whole numbers are accepted too, so 3 becomes 3.0. The range is checked while the value is
    // still a double: 1e39 is refused here, whereas 0.1 passes and is merely rounded to the
    // nearest float.
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        why = j.dump() + " is outside float's range";
        return std::nullopt;
    }
    return static_cast<float>(d);
}

std::optional<ConfigString> ToText(const json& j, std::string& why) {
    if (j.is_null()) return ConfigString{};
    if (j.is_string()) return ConfigString{j.get<std::string>()};
    why = "expected a string or null, found " + Describe(j);
    return std::nullopt;
}

// Converts an array with the given element converter and stops at the first bad element, so one
// array yields at most one message. For [1, 2, "x"] as ints that is: element 2: expected an int32,
// found a string. An empty array gives an empty vector, not a failure.
template <class Elem, class Convert>
std::optional<std::vector<Elem>> ToArray(const json& j, std::string_view kind, Convert convert,
                                         std::string& why) {
    if (!j.is_array()) {
        why = "expected " + std::string(kind) + ", found " + Describe(j);
        return std::nullopt;
    }
    std::vector<Elem> out;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string elemWhy;
        auto v = convert(j[i], elemWhy);
        if (!v) {
            why = "element " + std::to_string(i) + ": " + elemWhy;
            return std::nullopt;
        }
        out.push_back(std::move(*v));
    }
    return out;
}

std::optional<ConfigValue> ToValue(ConfigKind kind, const json& j, std::string& why) {
    // Lifts a converter's optional result into an optional ConfigValue. An empty result passes
    // straight through, with the reason already set by the converter.
    auto wrap = [](auto v) -> std::optional<ConfigValue> {
        if (!v) return std::nullopt;
        return ConfigValue(std::move(*v));
    };
    switch (kind) {
        case ConfigKind::Int:
            return wrap(ToInt(j, why));
        case ConfigKind::Float:
            return wrap(ToFloat(j, why));
        case ConfigKind::Bool:
            // Only true and false count, so 0 and 1 are refused.
            if (j.is_boolean()) return ConfigValue(j.get<bool>());
            why = "expected true or false, found " + Describe(j);
            return std::nullopt;
        case ConfigKind::String:
            return wrap(ToText(j, why));
        case ConfigKind::IntArray:
            return wrap(ToArray<int32_t>(j, "an array of int32", ToInt, why));
        case ConfigKind::FloatArray:
            return wrap(ToArray<float>(j, "an array of floats", ToFloat, why));
        case ConfigKind::StringArray:
            return wrap(ToArray<ConfigString>(j, "an array of strings", ToText, why));
    }
    // Reached only by a kind that no case above handles. Having no default label lets the compiler
    // warn when a new kind is added without a case.
    why = "unknown field kind";
    return std::nullopt;
}

std::string ParseMessage(const json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> "line 3, column 5: ..."
    std::string what = e.what();
    // Skips the four characters of " at " so that the message starts with the word line.
    if (auto at = what.find(" at line "); at != std::string::npos) return what.substr(at + 4);
    if (auto close = what.find("] "); close != std::string::npos) return what.substr(close + 2);
    return what;
}

}  // namespace

std::vector<std::shared_ptr<const BaseConfig>> ReadJsonTable(const ConfigClass& cls, std::string_view text,
                                                             const std::string& file,
                                                             std::vector<std::string>& errors) {
    std::vector<std::shared_ptr<const BaseConfig>> out;
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        errors.push_back(file + ": " + ParseMessage(e));
        return out;
    }
    if (!doc.is_array()) {
        errors.push_back(file + ": the table must be a JSON array of records, found " + Describe(doc));
        return out;
    }

    // The set holds views of the names in cls.fields and owns no text, so cls must stay alive and
    // unchanged while it is in use.
    std::set<std::string_view> known;
    for (const auto& f : cls.fields) known.insert(f.name);

    for (size_t pos = 0; pos < doc.size(); ++pos) {
        const json& rec = doc[pos];
        // Positions count from 0. This label stays in use when the record has no id or one that is
        // not an int32.
        std::string where = file + ": record at position " + std::to_string(pos);
        if (!rec.is_object()) {
            errors.push_back(where + ": expected an object with the record's fields, found " + Describe(rec));
            continue;
        }
        // Name the record by its id when it has a usable one.
        if (auto id = rec.find("id"); id != rec.end()) {
            // This reason is dropped on purpose: a bad id is reported with the other fields below,
            // and here it only decides the label.
            std::string why;
            if (auto v = ToInt(*id, why)) where = file + ": record id " + std::to_string(*v);
        }

        // The record is filled as its fields are read and thrown away at the end if any of them
        // failed.
        auto record = cls.make();
        bool ok = true;
        // The index does double duty: it picks the field description and tells SetField where to
        // store the value, so both must follow the same order. A bad field does not end the loop,
        // so one run reports every faulty field of the record.
        for (size_t i = 0; i < cls.fields.size(); ++i) {
            const auto& f = cls.fields[i];
            auto it = rec.find(std::string(f.name));
            if (it == rec.end()) {
                errors.push_back(where + ": " + std::string(f.name) + ": missing (" +
                                 std::string(ConfigKindName(f.kind)) + ")");
                ok = false;
                continue;
            }
            std::string why;
            auto value = ToValue(f.kind, *it, why);
            if (!value) {
                errors.push_back(where + ": " + std::string(f.name) + ": " + why);
                ok = false;
                continue;
            }
            record->SetField(i, std::move(*value));
        }
        // Extra keys reject the record as well, which catches misspelled names. With a field
        // called name, writing nmae gives two messages: name is missing and nmae is unknown.
        for (const auto& [key, value] : rec.items())
            if (!known.count(key)) {
                errors.push_back(where + ": " + key + ": unknown field");
                ok = false;
            }
        // Only whole records are kept, in file order. Ids are not compared with each other, so two
        // records with the same id both get through.
        if (ok) out.push_back(std::move(record));
    }
    return out;
}

// An empty list is valid and encodes as the count 0 with nothing after it.
std::vector<uint8_t> EncodeTable(const std::vector<std::shared_ptr<const BaseConfig>>& records) {
    // The count is written as an int32, so the size is checked before the cast could turn it into
    // a wrong or negative number.
    if (records.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw DataError("too many records to encode");
    MemoryStream stream;
    Util::WriteInt(stream, static_cast<int32_t>(records.size()));
    for (const auto& r : records) r->Write(stream);
    return stream.ToArray();
}
