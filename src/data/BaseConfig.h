#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/DataError.h"

class Stream;

// The value kinds a config record field can hold. A string stored with the count 0 loads as no
// string, so strings (and string array elements) are optional.
using ConfigString = std::optional<std::string>;
using ConfigInts = std::vector<int32_t>;
using ConfigFloats = std::vector<float>;
using ConfigStrings = std::vector<ConfigString>;

// Same order as the alternatives of ConfigValue and ConfigMember.
enum class ConfigKind { Int, Float, Bool, String, IntArray, FloatArray, StringArray };

// One field's value, for the tools that fill records from other sources.
using ConfigValue = std::variant<int32_t, float, bool, ConfigString, ConfigInts, ConfigFloats, ConfigStrings>;

// "int32", "float", "bool", "string", "int32 array", ...
std::string_view ConfigKindName(ConfigKind kind);

struct ConfigFieldSpec {
    std::string_view name;
    ConfigKind kind;
};

// The resource path of a record class's table asset; a record class names it in a static member
// `configInfo`. A class without one cannot be loaded.
struct ConfigInfo {
    explicit ConfigInfo(std::string path) : Path(std::move(path)) {}
    std::string Path;
};

template <class T>
concept HasConfigInfo = requires {
    { T::configInfo } -> std::convertible_to<const ConfigInfo&>;
};

template <class T>
const ConfigInfo* ConfigInfoOf() {
    if constexpr (HasConfigInfo<T>)
        return &T::configInfo;
    else
        return nullptr;
}

// A table asset: the table's bytes, an int32 record count and then the records back to back.
class ConfigData {
public:
    const std::vector<uint8_t>& Datas() const { return _datas; }
    void Datas(std::vector<uint8_t> bytes) { _datas = std::move(bytes); }

    // The asset at a resource path ("Configs/AwardConfig" -> Configs/AwardConfig.bytes), or null.
    static std::shared_ptr<ConfigData> Load(const std::string& path);

private:
    std::vector<uint8_t> _datas;
};

// The file a table's resource path reads ("<assets>/Configs/AwardConfig.bytes"); for a table held in
// memory or missing, the resource path with its extension.
std::string ConfigTableFile(const std::string& path);
// Raises DataError naming the file when a table read from a file does not match the checksum list
// that configc wrote beside it (or the list does not name it). Without a list, and for tables held in
// memory (tests build their own), there is nothing to compare with.
void CheckConfigTable(const std::string& path, std::span<const uint8_t> bytes);

// Base of every config record. Records are read-only once loaded and shared by every caller.
class BaseConfig {
public:
    virtual ~BaseConfig() = default;

    int32_t id() const { return _id; }
    int32_t sub_id() const { return _sub_id; }

    // Fills the record from its layout at data[index] and moves index past it. Bytes that run out
    // before the layout ends raise DataError.
    virtual void Serialize(std::span<const uint8_t> data, int& index) = 0;
    // "id:" + id, then "\n " + name + ":" + text for every later field (see ConfigFieldText); a secret
    // field's value is hidden.
    virtual std::string ToString() const = 0;

    // The fields in layout order, id first.
    virtual std::span<const ConfigFieldSpec> FieldSpecs() const = 0;
    // Sets the field at a layout position; a value of another kind raises DataError.
    virtual void SetField(size_t position, ConfigValue value) = 0;
    // Writes the record in its layout; Serialize reads it back.
    virtual void Write(Stream& stream) const = 0;

protected:
    void id(int32_t value) { _id = value; }
    void sub_id(int32_t value) { _sub_id = value; }

    int32_t _id = 0;
    // A secondary key no table layout carries: 0 in every loaded record.
    int32_t _sub_id = 0;
};

// A field of record class T: its name and the member that holds it.
template <class T>
using ConfigMember = std::variant<int32_t T::*, float T::*, bool T::*, ConfigString T::*, ConfigInts T::*,
                                  ConfigFloats T::*, ConfigStrings T::*>;
template <class T>
struct ConfigField {
    std::string_view name;
    ConfigMember<T> member;
    ConfigKind kind() const { return static_cast<ConfigKind>(member.index()); }
};

// The per-kind pieces the field list is run through.
namespace config_detail {
void Read(std::span<const uint8_t> data, int& index, int32_t& out);
void Read(std::span<const uint8_t> data, int& index, float& out);
void Read(std::span<const uint8_t> data, int& index, bool& out);
void Read(std::span<const uint8_t> data, int& index, ConfigString& out);
void Read(std::span<const uint8_t> data, int& index, ConfigInts& out);
void Read(std::span<const uint8_t> data, int& index, ConfigFloats& out);
void Read(std::span<const uint8_t> data, int& index, ConfigStrings& out);

void Write(Stream& stream, int32_t value);
void Write(Stream& stream, float value);
void Write(Stream& stream, bool value);
void Write(Stream& stream, const ConfigString& value);
void Write(Stream& stream, const ConfigInts& value);
void Write(Stream& stream, const ConfigFloats& value);
void Write(Stream& stream, const ConfigStrings& value);

void AppendText(std::string& out, int32_t value);
void AppendText(std::string& out, float value);
void AppendText(std::string& out, bool value);
void AppendText(std::string& out, const ConfigString& value);
void AppendText(std::string& out, const ConfigInts& value);
void AppendText(std::string& out, const ConfigFloats& value);
void AppendText(std::string& out, const ConfigStrings& value);

[[noreturn]] void FailKind(std::string_view field, ConfigKind want, const ConfigValue& got);
[[noreturn]] void FailPosition(size_t position, size_t count);
}  // namespace config_detail

// A field's text in a record dump: numbers in the invariant form (floats in their shortest round-trip
// form), bools as True or False, a missing string as nothing, and an array as its element type and
// count, not its elements: "int32[3]", "float[2]", "string[0]".
std::string ConfigFieldText(const ConfigValue& value);

// Serialize, ToString, FieldSpecs, SetField and Write of record class T, all driven by T::Fields(),
// the class's one list of fields.
template <class T>
class ConfigRecord : public BaseConfig {
public:
    static std::span<const ConfigFieldSpec> Specs() {
        static const std::vector<ConfigFieldSpec> specs = [] {
            std::vector<ConfigFieldSpec> out;
            for (const auto& f : T::Fields()) out.push_back({f.name, f.kind()});
            return out;
        }();
        return specs;
    }

    void Serialize(std::span<const uint8_t> data, int& index) override {
        T& self = static_cast<T&>(*this);
        for (const auto& f : T::Fields())
            std::visit([&](auto member) { config_detail::Read(data, index, self.*member); }, f.member);
    }

    std::string ToString() const override {
        const T& self = static_cast<const T&>(*this);
        std::string out;
        bool first = true;
        for (const auto& f : T::Fields()) {
            if (!first) out += "\n ";
            first = false;
            out += f.name;
            out += ':';
            const size_t start = out.size();
            std::visit([&](auto member) { config_detail::AppendText(out, self.*member); }, f.member);
            if (out.size() > start && IsSecret(f.name)) out.replace(start, std::string::npos, "(hidden)");
        }
        return out;
    }

    std::span<const ConfigFieldSpec> FieldSpecs() const override { return Specs(); }

    void SetField(size_t position, ConfigValue value) override {
        auto fields = T::Fields();
        if (position >= fields.size()) config_detail::FailPosition(position, fields.size());
        T& self = static_cast<T&>(*this);
        const auto& f = fields[position];
        std::visit(
            [&](auto member) {
                using Held = std::remove_reference_t<decltype(self.*member)>;
                auto* v = std::get_if<Held>(&value);
                if (!v) config_detail::FailKind(f.name, f.kind(), value);
                self.*member = std::move(*v);
            },
            f.member);
    }

    // A class lists fields whose values never appear in a dump (dumps reach the console) in a static
    // `secretFields`; a set value shows as "(hidden)".
    static bool IsSecret(std::string_view field) {
        if constexpr (requires { T::secretFields; }) {
            for (std::string_view s : T::secretFields)
                if (s == field) return true;
        }
        return false;
    }

    void Write(Stream& stream) const override {
        const T& self = static_cast<const T&>(*this);
        for (const auto& f : T::Fields())
            std::visit([&](auto member) { config_detail::Write(stream, self.*member); }, f.member);
    }
};

// Declares a record class's fields from one list: a getter name() and a setter name(value) per field,
// the private members _name, and Fields() with id first and then the list in layout order.
// FIELDS is a macro taking a macro F, with one F(type, name) per field.
#define BINGO_CONFIG_PROPERTY(Type, field) \
    const Type& field() const {            \
        return _##field;                   \
    }                                      \
    void field(Type value) {               \
        _##field = std::move(value);       \
    }
#define BINGO_CONFIG_MEMBER(Type, field) Type _##field{};
#define BINGO_CONFIG_ENTRY(Type, field) ConfigField<Self>{#field, &Self::_##field},

#define BINGO_CONFIG_FIELDS(Name, FIELDS)                                                                   \
public:                                                                                                     \
    FIELDS(BINGO_CONFIG_PROPERTY)                                                                           \
    static std::span<const ConfigField<Name>> Fields() {                                                    \
        using Self = Name;                                                                                  \
        static const ConfigField<Name> fields[] = {                                                         \
            ConfigField<Self>{"id", static_cast<int32_t Self::*>(&Self::_id)}, FIELDS(BINGO_CONFIG_ENTRY)}; \
        return fields;                                                                                      \
    }                                                                                                       \
                                                                                                            \
private:                                                                                                    \
    FIELDS(BINGO_CONFIG_MEMBER)
