#include "data/SerializedData.h"

#include <charconv>
#include <span>
#include <unordered_set>

#include "data/Stream.h"
#include "data/Util.h"
#include "engine/core/Charconv.h"
#include "engine/core/Types.h"

// --- Map ---

SerializedData::Map& SerializedData::Map::operator=(const Map& other) {
    // Without this check, assigning a map to itself would clear the source before it was copied.
    if (this == &other) return *this;
    clear();
    // Inserting one by one builds an index of this map's own positions; a copied index would still
    // point into the other map's entries.
    for (const auto& [name, value] : other._entries) insert(name, value);
    return *this;
}

SerializedData::Value* SerializedData::Map::find(const std::string& name) {
    auto it = _index.find(name);
    return it == _index.end() ? nullptr : &it->second->second;
}

const SerializedData::Value* SerializedData::Map::find(const std::string& name) const {
    auto it = _index.find(name);
    return it == _index.end() ? nullptr : &it->second->second;
}

bool SerializedData::Map::insert(const std::string& name, Value value) {
    // A name already present keeps its old value, and the caller learns of it from the false
    // result. ReadStreamData relies on this to detect duplicates.
    if (contains(name)) return false;
    _entries.emplace_back(name, std::move(value));
    // The index stores an iterator to the entry just appended, so lookups by name need no walk
    // through the list.
    _index.emplace(name, std::prev(_entries.end()));
    return true;
}

SerializedData::Value& SerializedData::Map::operator[](const std::string& name) {
    // A missing name gets a default Value at the end, which is why back() is the right entry after
    // the insert.
    if (Value* v = find(name)) return *v;
    insert(name, Value{});
    return _entries.back().second;
}

bool SerializedData::Map::erase(const std::string& name) {
    auto it = _index.find(name);
    if (it == _index.end()) return false;
    // The entry goes first, while the index still holds its position. The index is then erased by
    // iterator, not by name, so this also works when name refers to the key inside the entry being
    // removed.
    _entries.erase(it->second);
    _index.erase(it);
    return true;
}

void SerializedData::Map::clear() {
    _index.clear();
    _entries.clear();
}

namespace {

// Serves the error messages only. The views point at string literals, so they stay valid after the
// call.
std::string_view KindName(int32_t kind) {
    switch (kind) {
        case SerializedData::kInt:
            return "int32";
        case SerializedData::kFloat:
            return "float";
        case SerializedData::kVector2:
            return "Vector2";
        case SerializedData::kVector2Int:
            return "Vector2Int";
        case SerializedData::kBool:
            return "bool";
        case SerializedData::kString:
            return "string";
        case SerializedData::kLong:
            return "int64";
        case SerializedData::kVector3:
            return "Vector3";
        case SerializedData::kIntArray:
            return "int32 array";
        case SerializedData::kStringArray:
            return "string array";
        case SerializedData::kFloatArray:
            return "float array";
        case SerializedData::kBoolArray:
            return "bool array";
        case SerializedData::kByteArray:
            return "byte array";
        case SerializedData::kDouble:
            return "double";
        case SerializedData::kTempObj:
            return "temporary object";
        // ReadStreamData keeps whatever kind number the stream holds, so values outside the known
        // ones can arrive here.
        default:
            return "unknown kind";
    }
}

// The number is printed beside the word because different unrecognised kinds share the same word.
[[noreturn]] void FailKind(const std::string& name, const SerializedData::Value& v, int32_t wanted) {
    throw DataError("SerializedData: \"" + name + "\" holds " + std::string(KindName(v.type)) + " (" +
                    std::to_string(v.type) + "), not " + std::string(KindName(wanted)) + " (" +
                    std::to_string(wanted) + ")");
}

// The entry's object as T, for an entry of exactly that kind. Value kinds must hold their value;
// reference kinds may hold nothing (null).
template <class T>
const T* Held(const std::string& name, const SerializedData::Value& v, int32_t kind, bool mayBeEmpty) {
    // Kinds are matched exactly, with no conversion: an entry set with SetInt cannot be read with
    // GetLong, although the number would fit.
    if (v.type != kind) FailKind(name, v, kind);
    if (!v.data.has_value()) {
        if (mayBeEmpty) return nullptr;
        throw DataError("SerializedData: \"" + name + "\" of kind " + std::to_string(kind) +
                        " holds nothing");
    }
    // The pointer form of any_cast returns null on a mismatch instead of throwing, so the error
    // can name the entry. It fails when the kind number and the stored type disagree. The result
    // points into the entry and must not outlive it.
    const T* p = std::any_cast<T>(&v.data);
    if (!p)
        throw DataError("SerializedData: \"" + name + "\" of kind " + std::to_string(kind) +
                        " does not hold a " + std::string(KindName(kind)));
    return p;
}

// The default answers only for a name that is absent. An entry of another kind, or one holding
// nothing, raises DataError rather than falling back to it.
template <class T>
T GetPlain(const SerializedData::Map& map, const std::string& name, int32_t kind, T defaultValue) {
    const SerializedData::Value* v = map.find(name);
    if (!v) return defaultValue;
    return *Held<T>(name, *v, kind, false);
}

// Three outcomes are kept apart: an absent name gives the default, an entry that holds nothing
// gives nullopt even when a default was passed, and otherwise a copy of the value is returned.
template <class T>
std::optional<T> GetRef(const SerializedData::Map& map, const std::string& name, int32_t kind,
                        std::optional<T> defaultValue) {
    const SerializedData::Value* v = map.find(name);
    if (!v) return defaultValue;
    if (const T* p = Held<T>(name, *v, kind, true)) return *p;
    return std::nullopt;
}

// Writes one entry's value by its kind; kinds without a stored value write nothing.
void WriteValue(Stream& s, const std::string& name, const SerializedData::Value& v) {
    using SD = SerializedData;
    // The value carries no marker of its own in the stream; the kind written ahead of it by
    // WriteStreamData tells ReadValue how to decode it.
    switch (v.type) {
        case SD::kInt:
            Util::WriteInt(s, *Held<int32_t>(name, v, v.type, false));
            break;
        case SD::kFloat:
            Util::WriteFloat(s, *Held<float>(name, v, v.type, false));
            break;
        case SD::kVector2:
            Util::WriteVector2(s, *Held<engine::Vector2>(name, v, v.type, false));
            break;
        case SD::kVector2Int:
            Util::WriteVector2Int(s, *Held<engine::Vector2Int>(name, v, v.type, false));
            break;
        case SD::kBool:
            Util::WriteBool(s, *Held<bool>(name, v, v.type, false));
            break;
        case SD::kString: {
            // A missing string goes out as the empty one, as the codec writes it.
            const std::string* text = Held<std::string>(name, v, v.type, true);
            Util::WriteString(s, text ? std::string_view(*text) : std::string_view());
            break;
        }
        case SD::kLong:
            Util::WriteLong(s, *Held<int64_t>(name, v, v.type, false));
            break;
        case SD::kVector3:
            Util::WriteVector3(s, *Held<engine::Vector3>(name, v, v.type, false));
            break;
        // Arrays must hold a value here, even an empty vector; unlike a string, an array entry
        // holding nothing raises DataError when written.
        case SD::kIntArray:
            Util::WriteIntArray(s, *Held<std::vector<int32_t>>(name, v, v.type, false));
            break;
        case SD::kStringArray:
            Util::WriteStringArray(s, *Held<std::vector<std::string>>(name, v, v.type, false));
            break;
        case SD::kFloatArray:
            Util::WriteFloatArray(s, *Held<std::vector<float>>(name, v, v.type, false));
            break;
        case SD::kBoolArray:
            Util::WriteBoolArray(s, *Held<std::vector<bool>>(name, v, v.type, false));
            break;
        case SD::kByteArray:
            Util::WriteByteArray(s, *Held<std::vector<uint8_t>>(name, v, v.type, false));
            break;
        case SD::kDouble:
            Util::WriteDouble(s, *Held<double>(name, v, v.type, false));
            break;
        // Temporary objects and unknown kinds add no bytes, and ReadValue consumes none for them,
        // so the next entry still starts where the reader expects it.
        default:
            break;
    }
}

// Each case has to consume exactly what WriteValue produced for that kind, since a difference
// would shift the entries after it. The std::any takes the type the reader returns, and Held later
// asks for that type exactly.
std::any ReadValue(Stream& s, int32_t kind) {
    using SD = SerializedData;
    switch (kind) {
        case SD::kInt:
            return Util::ReadInt(s);
        case SD::kFloat:
            return Util::ReadFloat(s);
        case SD::kVector2:
            return Util::ReadVector2(s);
        case SD::kVector2Int:
            return Util::ReadVector2Int(s);
        case SD::kBool:
            return Util::ReadBool(s);
        case SD::kString:
            return Util::ReadString(s);
        case SD::kLong:
            return Util::ReadLong(s);
        case SD::kVector3:
            return Util::ReadVector3(s);
        case SD::kIntArray:
            return Util::ReadIntArray(s);
        case SD::kStringArray:
            return Util::ReadStringArray(s);
        case SD::kFloatArray:
            return Util::ReadFloatArray(s);
        case SD::kBoolArray:
            return Util::ReadBoolArray(s);
        case SD::kByteArray:
            return Util::ReadByteArray(s);
        case SD::kDouble:
            return Util::ReadDouble(s);
        default:
            return std::any();  // nothing was stored for it
    }
}

// --- Text dump ---

void Append(std::string& out, int32_t v) {
    out += std::to_string(v);
}
void Append(std::string& out, int64_t v) {
    out += std::to_string(v);
}
template <class F>
requires std::is_floating_point_v<F>
void Append(std::string& out, F v) {
    char buf[64];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? end : buf);
}
void Append(std::string& out, bool v) {
    out += v ? "True" : "False";
}
void Append(std::string& out, uint8_t v) {
    out += std::to_string(v);
}
void Append(std::string& out, const std::string& v) {
    out += v;
}
void Append(std::string& out, engine::Vector2 v) {
    out += '(';
    Append(out, v.x);
    out += ", ";
    Append(out, v.y);
    out += ')';
}
void Append(std::string& out, engine::Vector3 v) {
    out += '(';
    Append(out, v.x);
    out += ", ";
    Append(out, v.y);
    out += ", ";
    Append(out, v.z);
    out += ')';
}
void Append(std::string& out, engine::Vector2Int v) {
    out += '(' + std::to_string(v.x) + ", " + std::to_string(v.y) + ')';
}
template <class T>
void Append(std::string& out, const std::vector<T>& values) {
    out += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        if constexpr (std::is_same_v<T, bool>)
            Append(out, static_cast<bool>(values[i]));
        else
            Append(out, values[i]);
    }
    out += ']';
}

// Prints only when the any holds exactly T, and says whether it did, so that calls can be chained.
template <class T>
bool AppendIf(std::string& out, const std::any& data) {
    const T* p = std::any_cast<T>(&data);
    if (p) Append(out, *p);
    return p != nullptr;
}

// The value's own text; a temporary object shows the class it holds.
void AppendValue(std::string& out, const std::any& data) {
    if (!data.has_value()) return;
    // The chain stops at the first match. Its order does not affect the text, because an any holds
    // one exact type and at most one of these can succeed.
    if (AppendIf<int32_t>(out, data) || AppendIf<float>(out, data) || AppendIf<double>(out, data) ||
        AppendIf<int64_t>(out, data) || AppendIf<bool>(out, data) || AppendIf<std::string>(out, data) ||
        AppendIf<engine::Vector2>(out, data) || AppendIf<engine::Vector3>(out, data) ||
        AppendIf<engine::Vector2Int>(out, data) || AppendIf<std::vector<int32_t>>(out, data) ||
        AppendIf<std::vector<float>>(out, data) || AppendIf<std::vector<bool>>(out, data) ||
        AppendIf<std::vector<std::string>>(out, data) || AppendIf<std::vector<uint8_t>>(out, data))
        return;
    // A type not listed above ends here, so a new stored type prints as its type name until it
    // gets an Append overload and a place in the chain.
    out += engine::detail::Demangle(data.type().name());
}

}  // namespace

// --- Setters and getters ---

void SerializedData::SetValue(const std::string& name, std::any data, int32_t kind) {
    Value& v = Datas()[name];  // a new entry goes last; an existing one keeps its place
    v.type = kind;
    v.data = std::move(data);
}

void SerializedData::SetInt(const std::string& name, int32_t value) {
    SetValue(name, value, kInt);
}
void SerializedData::SetFloat(const std::string& name, float value) {
    SetValue(name, value, kFloat);
}
void SerializedData::SetDouble(const std::string& name, double value) {
    SetValue(name, value, kDouble);
}
// The parameter type decides what the std::any holds. SetLong with a plain 5 stores an int64_t,
// which is what GetLong and WriteValue ask for.
void SerializedData::SetLong(const std::string& name, int64_t value) {
    SetValue(name, value, kLong);
}
void SerializedData::SetBool(const std::string& name, bool value) {
    SetValue(name, value, kBool);
}
void SerializedData::SetString(const std::string& name, std::optional<std::string> value) {
    // A null string is kept as a present entry holding nothing, so HasData is true and GetString
    // returns nullopt. That difference is lost in the stream, where it is written as an empty
    // string.
    SetValue(name, value ? std::any(std::move(*value)) : std::any(), kString);
}
void SerializedData::SetVector2(const std::string& name, engine::Vector2 value) {
    SetValue(name, value, kVector2);
}
void SerializedData::SetVector3(const std::string& name, engine::Vector3 value) {
    SetValue(name, value, kVector3);
}
void SerializedData::SetVector2Int(const std::string& name, engine::Vector2Int value) {
    SetValue(name, value, kVector2Int);
}
void SerializedData::SetIntArray(const std::string& name, std::vector<int32_t> value) {
    SetValue(name, std::move(value), kIntArray);
}
void SerializedData::SetFloatArray(const std::string& name, std::vector<float> value) {
    SetValue(name, std::move(value), kFloatArray);
}
void SerializedData::SetBoolArray(const std::string& name, std::vector<bool> value) {
    SetValue(name, std::move(value), kBoolArray);
}
void SerializedData::SetStringArray(const std::string& name, std::vector<std::string> value) {
    SetValue(name, std::move(value), kStringArray);
}
void SerializedData::SetByteArray(const std::string& name, std::vector<uint8_t> value) {
    SetValue(name, std::move(value), kByteArray);
}

// The type of the default selects the type GetPlain looks for, so it must match the one the setter
// stored for this kind.
int32_t SerializedData::GetInt(const std::string& name, int32_t defaultValue) const {
    return GetPlain(Datas(), name, kInt, defaultValue);
}
float SerializedData::GetFloat(const std::string& name, float defaultValue) const {
    return GetPlain(Datas(), name, kFloat, defaultValue);
}
double SerializedData::GetDouble(const std::string& name, double defaultValue) const {
    return GetPlain(Datas(), name, kDouble, defaultValue);
}
int64_t SerializedData::GetLong(const std::string& name, int64_t defaultValue) const {
    return GetPlain(Datas(), name, kLong, defaultValue);
}
bool SerializedData::GetBool(const std::string& name, bool defaultValue) const {
    return GetPlain(Datas(), name, kBool, defaultValue);
}
engine::Vector2 SerializedData::GetVector2(const std::string& name, engine::Vector2 defaultValue) const {
    return GetPlain(Datas(), name, kVector2, defaultValue);
}
engine::Vector3 SerializedData::GetVector3(const std::string& name, engine::Vector3 defaultValue) const {
    return GetPlain(Datas(), name, kVector3, defaultValue);
}
engine::Vector2Int SerializedData::GetVector2Int(const std::string& name,
                                                 engine::Vector2Int defaultValue) const {
    return GetPlain(Datas(), name, kVector2Int, defaultValue);
}
std::optional<std::string> SerializedData::GetString(const std::string& name,
                                                     std::optional<std::string> defaultValue) const {
    // The default is moved because it is used only when the name is absent.
    return GetRef(Datas(), name, kString, std::move(defaultValue));
}
std::optional<std::vector<uint8_t>> SerializedData::GetByteArray(
    const std::string& name, std::optional<std::vector<uint8_t>> defaultValue) const {
    return GetRef(Datas(), name, kByteArray, std::move(defaultValue));
}
// With no default to pass, nullopt stands both for an absent name and for an entry holding
// nothing; HasData tells them apart. The element type is spelled out because it cannot be deduced
// from nullopt.
std::optional<std::vector<int32_t>> SerializedData::GetIntArray(const std::string& name) const {
    return GetRef<std::vector<int32_t>>(Datas(), name, kIntArray, std::nullopt);
}
std::optional<std::vector<float>> SerializedData::GetFloatArray(const std::string& name) const {
    return GetRef<std::vector<float>>(Datas(), name, kFloatArray, std::nullopt);
}
std::optional<std::vector<bool>> SerializedData::GetBoolArray(const std::string& name) const {
    return GetRef<std::vector<bool>>(Datas(), name, kBoolArray, std::nullopt);
}
std::optional<std::vector<std::string>> SerializedData::GetStringArray(const std::string& name) const {
    return GetRef<std::vector<std::string>>(Datas(), name, kStringArray, std::nullopt);
}

void SerializedData::FailTempObj(const std::string& name) {
    throw DataError("SerializedData: \"" + name + "\" holds an object of another type");
}

// True also for an entry that holds nothing, such as a null string.
bool SerializedData::HasData(const std::string& name) const {
    return Datas().contains(name);
}
// Removing an absent name does nothing.
void SerializedData::Remove(const std::string& name) {
    Datas().erase(name);
}
void SerializedData::Clear() {
    Datas().clear();
}
// Entries of this kind left in place would still go into the stream, as a kind and a name without
// a value, and would be read back holding nothing.
void SerializedData::ClearTempObj() {
    Datas().erase_if([](const std::string&, const Value& v) { return v.type == kTempObj; });
}

// --- Stream ---

void SerializedData::WriteStreamData(Stream& stream) {
    // Built aside first, so a failure part way leaves the caller's stream untouched.
    MemoryStream out;
    // The count comes first in the stream and must equal the number of entries that follow, so it
    // leaves out the empty names the loop below skips. Three entries of which one has an empty
    // name give 2.
    int32_t count = 0;
    for (const auto& [name, value] : Datas())
        if (!name.empty()) ++count;
    Util::WriteInt(out, count);
    // Names as they land in the stream: the text rewriting can make two names one ("a%1" and "a,"),
    // and such a stream would fail to read back at the second.
    std::unordered_set<std::string> written;
    for (const auto& [name, value] : Datas()) {
        if (name.empty()) continue;
        // The order is kind, name, value; the reader needs the kind before it can decode the
        // value.
        Util::WriteInt(out, value.type);
        // Marks where the name's length prefix begins. For the first entry the count and the kind
        // take 4 bytes each, so start is 8 and the text of the name begins at 12.
        const size_t start = out.Position();
        Util::WriteString(out, name);
        const auto& bytes = out.buffer();
        // The text runs to the end of the buffer only because the value has not been written yet,
        // so this must stay ahead of WriteValue. The 4 skips the length prefix.
        std::string stored(bytes.begin() + static_cast<std::ptrdiff_t>(start) + 4, bytes.end());
        if (!written.insert(stored).second)
            throw DataError("SerializedData: \"" + name + "\" is written as \"" + stored +
                            "\", a name already written");
        WriteValue(out, name, value);
    }
    const auto& bytes = out.buffer();
    stream.Write(std::span<const uint8_t>(bytes), 0, bytes.size());
}

void SerializedData::ReadStreamData(Stream& stream) {
    // Entries are added to those already held, since nothing is cleared here; a name present
    // before the call raises DataError just like a repeated one. A negative count reads no
    // entries.
    const int32_t count = Util::ReadInt(stream);
    // A damaged count cannot run long: past the stream's end every read gives the empty name, and the
    // second one is a duplicate.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = Util::ReadInt(stream);
        std::string name = Util::ReadString(stream);
        std::any data = ReadValue(stream, kind);
        // insert is used rather than operator[] so that a clash is reported and the earlier value
        // survives. Entries read before a failure stay in the map.
        if (!Datas().insert(name, Value{kind, std::move(data)}))
            throw DataError("SerializedData: \"" + name + "\" is already present");
    }
}

std::string SerializedData::ToString() const {
    std::string out = "\n";
    for (const auto& [name, value] : Datas()) {
        // One integer entry hp with value 5 gives a line break, then key:hp, a tab, value:5 and
        // another line break. An entry holding nothing shows no text after value:, and an entry
        // with an empty name is listed here although the stream skips it.
        out += "key:" + name + "\tvalue:";
        AppendValue(out, value.data);
        out += '\n';
    }
    return out;
}
