#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "data/DataError.h"
#include "data/IStreamData.h"
#include "data/Stream.h"
#include "engine/core/EnumTraits.h"
#include "engine/core/Math.h"
#include "engine/core/Types.h"

namespace engine {
class GameObject;
}

// The game's one binary encoding, and a few small utilities that travel with it.
//
// Encoding: little-endian, no header, tags or alignment. int32/float 4 bytes, int64/double 8, bool and
// byte 1; a string is an int32 byte count and that many UTF-8 bytes; vectors are their components in
// order; byte arrays and arrays are an int32 count and then the elements; an enum value is its member
// name as a string; a type reference is its full name as a string.
//
// Strings. A missing string is an empty std::optional. Writers take std::string, std::string_view,
// const char* (null = missing) or std::optional<std::string>; a missing or empty string is written
// as the count 0. Before writing, backslash + 'n' becomes a line feed and then "%1" becomes ",".
// ReadString (stream) returns "" for the count 0; ReadStringU (array) returns no string for it, and
// ReadStringArrayU's elements likewise. Readers decode UTF-8 and put U+FFFD in place of each
// malformed sequence, so what they return is always valid UTF-8.
//
// Bools. Writers emit 1 or 0. The stream readers take only the byte 1 as true, the array readers any
// nonzero byte.
//
// Array side ("U" readers): each takes the buffer and a running index, decodes the value at the index
// and advances the index past it. Nothing is ever read outside the buffer: a negative index, an index
// past the end, a value or a string that runs beyond the end, a negative count or a count whose
// elements cannot fit in the rest of the buffer raise DataError, and on failure the index is left
// where it was.
//
// Stream side: fixed-width values are read whole; bytes the stream does not deliver (its end came
// first) read as 0, and so does a missing bool or byte array byte. A string or byte array cut short is
// padded with zero bytes to its stored length. To keep a damaged count from allocating gigabytes from a
// short stream, blocks are read in chunks as they arrive and one read (one value, or one whole array
// with its elements) pads at most 64 KiB; needing more raises DataError. A negative count raises
// DataError.
//
// Writers take arrays by reference, so a missing array cannot reach them; an array or string of more
// than 2^31-1 elements or bytes cannot be encoded and raises DataError before anything is written.
//
// Not thread safe where it keeps shared state (the stopwatch, the scan queue); the codec itself keeps
// none, so reads and writes on different streams may run at once.
class Util {
public:
    // --- Stream writers ---
    static void WriteInt(Stream& stream, int32_t value);
    static void WriteLong(Stream& stream, int64_t value);
    static void WriteFloat(Stream& stream, float value);
    static void WriteDouble(Stream& stream, double value);
    static void WriteBool(Stream& stream, bool value);
    static void WriteByte(Stream& stream, uint8_t value);
    static void WriteString(Stream& stream, std::string_view text);
    static void WriteString(Stream& stream, const std::string& text) {
        WriteString(stream, std::string_view(text));
    }
    static void WriteString(Stream& stream, const char* text) {
        WriteString(stream, text ? std::string_view(text) : std::string_view());
    }
    static void WriteString(Stream& stream, const std::optional<std::string>& text) {
        WriteString(stream, text ? std::string_view(*text) : std::string_view());
    }
    template <engine::NamedEnum E>
    static void WriteEnum(Stream& stream, E value) {
        WriteString(stream, engine::EnumToString(value));
    }
    static void WriteVector2(Stream& stream, engine::Vector2 value);
    static void WriteVector3(Stream& stream, engine::Vector3 value);
    static void WriteVector2Int(Stream& stream, engine::Vector2Int value);
    static void WriteByteArray(Stream& stream, std::span<const uint8_t> bytes);
    static void WriteIntArray(Stream& stream, const std::vector<int32_t>& values);
    static void WriteLongArray(Stream& stream, const std::vector<int64_t>& values);
    static void WriteFloatArray(Stream& stream, const std::vector<float>& values);
    static void WriteDoubleArray(Stream& stream, const std::vector<double>& values);
    static void WriteBoolArray(Stream& stream, const std::vector<bool>& values);
    static void WriteStringArray(Stream& stream, const std::vector<std::string>& values);
    static void WriteStringArray(Stream& stream, const std::vector<std::optional<std::string>>& values);
    static void WriteStreamData(Stream& stream, IStreamData& data) { data.WriteStreamData(stream); }

    // --- Stream readers ---
    static int32_t ReadInt(Stream& stream);
    static int64_t ReadLong(Stream& stream);
    static float ReadFloat(Stream& stream);
    static double ReadDouble(Stream& stream);
    static bool ReadBool(Stream& stream);
    // The next byte as 0..255, or -1 at the end of the stream.
    static int32_t ReadByte(Stream& stream);
    static std::string ReadString(Stream& stream);
    static engine::Vector2 ReadVector2(Stream& stream);
    static engine::Vector3 ReadVector3(Stream& stream);
    static engine::Vector2Int ReadVector2Int(Stream& stream);
    static std::vector<uint8_t> ReadByteArray(Stream& stream);
    static std::vector<int32_t> ReadIntArray(Stream& stream);
    static std::vector<float> ReadFloatArray(Stream& stream);
    static std::vector<bool> ReadBoolArray(Stream& stream);
    static std::vector<std::string> ReadStringArray(Stream& stream);

    // A member name or a decimal number of E; anything else raises DataError.
    template <engine::NamedEnum E>
    static E ReadEnum(Stream& stream) {
        std::string text = ReadString(stream);
        if (auto v = engine::EnumParse<E>(text)) return *v;
        FailEnum(text, engine::TypeFullName<E>());
    }
    template <engine::NamedEnum E>
    static std::vector<E> ReadEnumArray(Stream& stream) {
        int32_t n = ReadCount(stream, "enum array");
        std::vector<E> out;  // grows as elements arrive: a damaged count fails at the stream's end
        for (int32_t i = 0; i < n; ++i) out.push_back(ReadEnum<E>(stream));
        return out;
    }

    // The registered engine type ("engine" module) of the full name read; no match raises DataError.
    static const engine::TypeInfo* ReadType(Stream& stream);
    static std::vector<const engine::TypeInfo*> ReadTypeArray(Stream& stream);

    // A new T filled from the stream.
    template <class T>
    static T ReadStreamData(Stream& stream) {
        T data{};
        data.ReadStreamData(stream);
        return data;
    }
    // A new object of target's own class (its most derived, registered class), built through the type
    // registry, filled from the stream and returned as T. An unregistered or unconstructible class
    // raises DataError.
    template <class T>
    static std::shared_ptr<T> ReadStreamData(Stream& stream, const T& target) {
        // Where the T part lies inside the whole object; the same for every object of that class.
        const void* whole = &target;
        if constexpr (std::is_polymorphic_v<T>) whole = dynamic_cast<const void*>(&target);
        std::ptrdiff_t offset = reinterpret_cast<const char*>(&target) - static_cast<const char*>(whole);
        std::shared_ptr<void> made = CreateOfClass(typeid(target));
        std::shared_ptr<T> result(made, reinterpret_cast<T*>(static_cast<char*>(made.get()) + offset));
        result->ReadStreamData(stream);
        return result;
    }

    // --- Array readers ---
    static int32_t ReadIntU(std::span<const uint8_t> bytes, int& index);
    static int64_t ReadLongU(std::span<const uint8_t> bytes, int& index);
    static float ReadFloatU(std::span<const uint8_t> bytes, int& index);
    static double ReadDoubleU(std::span<const uint8_t> bytes, int& index);
    static bool ReadBoolU(std::span<const uint8_t> bytes, int& index);
    static std::optional<std::string> ReadStringU(std::span<const uint8_t> bytes, int& index);
    static engine::Vector2 ReadVector2U(std::span<const uint8_t> bytes, int& index);
    static engine::Vector3 ReadVector3U(std::span<const uint8_t> bytes, int& index);
    static std::vector<int32_t> ReadIntArrayU(std::span<const uint8_t> bytes, int& index);
    static std::vector<int64_t> ReadLongArrayU(std::span<const uint8_t> bytes, int& index);
    static std::vector<float> ReadFloatArrayU(std::span<const uint8_t> bytes, int& index);
    static std::vector<double> ReadDoubleArrayU(std::span<const uint8_t> bytes, int& index);
    static std::vector<bool> ReadBoolArrayU(std::span<const uint8_t> bytes, int& index);
    static std::vector<std::optional<std::string>> ReadStringArrayU(std::span<const uint8_t> bytes,
                                                                    int& index);

    // --- Other utilities ---

    // The first 8 bytes of a new random GUID's byte form, read as a little-endian int64.
    static int64_t GenerateId();

    // These reseed the engine's global generator (the one the whole game draws from) and draw once.
    // A whole number in [min, max], max included.
    static int32_t Range(int32_t seed, int32_t min, int32_t max);
    // Any int32 except 2147483647.
    static int32_t RandomInt(int32_t seed);
    // A float between the largest negative and the largest positive float.
    static float RandomFloat(int32_t seed);
    // A float in [min, max].
    static float Range(int32_t seed, float min, float max);

    // Appends node, then its descendants, parent before children, in child order. Null adds nothing.
    static void GetAllGameObjectInChild(std::vector<engine::GameObject*>& list, engine::GameObject* node);

    // Type scan: callbacks get each type of a module with the module's name.
    using ScanCallback = std::function<void(const engine::TypeInfo& type, const std::string& module)>;
    static void AddScan(ScanCallback callback);
    // Scans the game's own module ("game") with the queued callbacks and empties the queue. Callbacks
    // queued while the scan runs wait for the next scan.
    static void StartScan();
    // For each type of the module in registration order, every callback in order. An empty module name
    // or no callbacks does nothing; empty callbacks are skipped.
    static void LoadAssembly(const std::string& module, const std::vector<ScanCallback>& callbacks);
    // A new instance of the game type of that full name, matched ignoring case, made with args.
    // An unknown name or a type that cannot be made so raises DataError.
    static std::shared_ptr<void> CreateInstance(std::string_view name,
                                                const std::vector<std::any>& args = {});

    // Colour packing. Components go through (int)(c * 255) as they are; a NaN counts as 0 and values
    // beyond the int range saturate, so the conversion is always defined.
    static engine::Color HexToRGBA(int32_t hex);  // 0xRRGGBBAA
    static int32_t RGBAToHex(const engine::Color& color);
    static int32_t RGBToHex(const engine::Color& color);
    static engine::Color HexToRGB(int32_t hex);  // 0xRRGGBB, alpha 1

    // One shared stopwatch: BeginWatch starts it; EndWatch stops it, resets it and returns the
    // milliseconds it ran.
    static void BeginWatch();
    static double EndWatch();

    // Starts the program with the argument string split into words (see SplitArguments), without a
    // shell and without waiting for it. False when it could not be started.
    static bool ProcessCommand(const std::string& command, const std::string& argument);
    // Words separated by whitespace; double quotes group words and are removed. Nothing else is special:
    // no variables, globs, escapes or redirections.
    static std::vector<std::string> SplitArguments(std::string_view argument);

private:
    static int32_t ReadCount(Stream& stream, const char* what);
    [[noreturn]] static void FailEnum(std::string_view text, std::string_view enumName);
    static std::shared_ptr<void> CreateOfClass(const std::type_info& type);
};
