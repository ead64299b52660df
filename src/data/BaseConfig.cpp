#include "data/BaseConfig.h"

#include <charconv>
#include <limits>
#include <mutex>

#include "data/ConfigChecksum.h"
#include "data/Stream.h"
#include "data/Util.h"
#include "engine/app/Resources.h"
#include "engine/core/Charconv.h"

std::string_view ConfigKindName(ConfigKind kind) {
    switch (kind) {
        case ConfigKind::Int:
            return "int32";
        case ConfigKind::Float:
            return "float";
        case ConfigKind::Bool:
            return "bool";
        case ConfigKind::String:
            return "string";
        case ConfigKind::IntArray:
            return "int32 array";
        case ConfigKind::FloatArray:
            return "float array";
        case ConfigKind::StringArray:
            return "string array";
    }
    // Reached only by a value outside the enumerators, such as a bad cast.
    return "?";
}

std::shared_ptr<ConfigData> ConfigData::Load(const std::string& path) {
    // The loader must be registered before the Load call below, and call_once keeps that to a
    // single registration even when several threads load their first table together.
    static std::once_flag registered;
    std::call_once(registered, [] {
        engine::Resources::RegisterLoader<ConfigData>(
            [](const std::string& p) -> std::shared_ptr<ConfigData> {
                auto bytes = engine::Resources::LoadBytes(p, {".bytes"});
                // A null asset means no bytes were found, which differs from an asset holding an
                // empty table.
                if (!bytes) return nullptr;
                auto asset = std::make_shared<ConfigData>();
                asset->Datas(std::move(*bytes));
                return asset;
            });
    });
    return engine::Resources::Load<ConfigData>(path);
}

std::string ConfigTableFile(const std::string& path) {
    if (engine::Resources::InMemory(path)) return path + ".bytes";
    std::string file = engine::Resources::Locate(path, {".bytes"});
    return file.empty() ? path + ".bytes" : file;
}

void CheckConfigTable(const std::string& path, std::span<const uint8_t> bytes) {
    if (engine::Resources::InMemory(path)) return;
    // "Configs/AwardConfig" gives the folder "Configs/" and the name "AwardConfig.bytes". Without
    // a slash, rfind returns npos and adding 1 wraps to 0, so the folder is empty and the whole
    // path is the name.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    auto list = engine::Resources::LoadBytes(folder + config_checksum::kListName, {".txt"});
    if (!list) return;
    const std::string name = path.substr(path.rfind('/') + 1) + ".bytes";
    auto want = config_checksum::Find(
        std::string_view(reinterpret_cast<const char*>(list->data()), list->size()), name);
    // Once a list exists it must name every table read from a file; a missing entry is an error,
    // not a skipped check.
    if (!want) throw DataError(ConfigTableFile(path) + ": damaged table: not in the build's checksum list");
    // Line builds a whole list line, so the name and the one character after it are cut off to
    // leave the part that Find returned.
    std::string got = config_checksum::Line(name, bytes).substr(name.size() + 1);
    got.pop_back();  // the line's end
    if (got != *want)
        throw DataError(ConfigTableFile(path) + ": damaged table: " + std::to_string(bytes.size()) +
                        " bytes that do not match the build's checksum list");
}

namespace config_detail {

// Each Read takes index by reference, so the next field starts where this one ended.
void Read(std::span<const uint8_t> data, int& index, int32_t& out) {
    out = Util::ReadIntU(data, index);
}
void Read(std::span<const uint8_t> data, int& index, float& out) {
    out = Util::ReadFloatU(data, index);
}
void Read(std::span<const uint8_t> data, int& index, bool& out) {
    out = Util::ReadBoolU(data, index);
}
void Read(std::span<const uint8_t> data, int& index, ConfigString& out) {
    out = Util::ReadStringU(data, index);
}
void Read(std::span<const uint8_t> data, int& index, ConfigInts& out) {
    out = Util::ReadIntArrayU(data, index);
}
void Read(std::span<const uint8_t> data, int& index, ConfigFloats& out) {
    out = Util::ReadFloatArrayU(data, index);
}
void Read(std::span<const uint8_t> data, int& index, ConfigStrings& out) {
    out = Util::ReadStringArrayU(data, index);
}

namespace {

int32_t CountOf(size_t n, const char* what) {
    // Counts are stored as int32, so a larger size would be cut by the cast and the reader would
    // lose its place.
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw DataError(std::string(what) + " too long to encode");
    return static_cast<int32_t>(n);
}

}  // namespace

void Write(Stream& stream, int32_t value) {
    Util::WriteInt(stream, value);
}
void Write(Stream& stream, float value) {
    Util::WriteFloat(stream, value);
}
void Write(Stream& stream, bool value) {
    Util::WriteBool(stream, value);
}

// Texts are stored exactly as given: the stream writer's rewriting (backslash-n, "%1") would make a
// table differ from its source.
void Write(Stream& stream, const ConfigString& value) {
    // Missing and empty texts both become the count 0, so an empty text reads back as missing.
    if (!value || value->empty()) {
        Util::WriteInt(stream, 0);
        return;
    }
    // The count is in bytes, not characters, with no terminator: "abc" is stored as 3 and then
    // three bytes.
    int32_t n = CountOf(value->size(), "string");
    Util::WriteInt(stream, n);
    stream.Write(std::span(reinterpret_cast<const uint8_t*>(value->data()), value->size()), 0, value->size());
}
void Write(Stream& stream, const ConfigInts& value) {
    Util::WriteInt(stream, CountOf(value.size(), "array"));
    for (int32_t v : value) Util::WriteInt(stream, v);
}
void Write(Stream& stream, const ConfigFloats& value) {
    Util::WriteInt(stream, CountOf(value.size(), "array"));
    for (float v : value) Util::WriteFloat(stream, v);
}
void Write(Stream& stream, const ConfigStrings& value) {
    Util::WriteInt(stream, CountOf(value.size(), "array"));
    // Each element carries its own count: "ab" followed by a missing string is stored as 2, 2, the
    // two bytes, 0.
    for (const auto& v : value) Write(stream, v);
}

void AppendText(std::string& out, int32_t value) {
    out += std::to_string(value);
}
void AppendText(std::string& out, float value) {
    char buf[64];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, value);
    out.append(buf, ec == std::errc() ? end : buf);
}
void AppendText(std::string& out, bool value) {
    out += value ? "True" : "False";
}
void AppendText(std::string& out, const ConfigString& value) {
    if (value) out += *value;
}
void AppendText(std::string& out, const ConfigInts& value) {
    out += "int32[" + std::to_string(value.size()) + "]";
}
void AppendText(std::string& out, const ConfigFloats& value) {
    out += "float[" + std::to_string(value.size()) + "]";
}
void AppendText(std::string& out, const ConfigStrings& value) {
    out += "string[" + std::to_string(value.size()) + "]";
}

void FailKind(std::string_view field, ConfigKind want, const ConfigValue& got) {
    // The cast works only while ConfigKind and ConfigValue keep the same order: a bool sits at
    // index 2, which is ConfigKind::Bool.
    throw DataError("field " + std::string(field) + " holds " + std::string(ConfigKindName(want)) + ", not " +
                    std::string(ConfigKindName(static_cast<ConfigKind>(got.index()))));
}

void FailPosition(size_t position, size_t count) {
    throw DataError("no field at position " + std::to_string(position) + " of " + std::to_string(count));
}

}  // namespace config_detail

std::string ConfigFieldText(const ConfigValue& value) {
    std::string out;
    // Only the value is known here, so secret fields are not hidden; ToString does that by field
    // name.
    std::visit([&](const auto& v) { config_detail::AppendText(out, v); }, value);
    return out;
}
