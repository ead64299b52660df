#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The list of table checksums that configc writes beside the tables (Configs/checksums.txt), so that
// the game can tell a damaged table from a sound one without changing the tables' own format. One
// line per table: "<Record>.bytes <size> <FNV-1a 64 in hex>". A damage check, not a signature.
namespace config_checksum {

inline constexpr const char* kListName = "checksums";  // + ".txt", in the tables' folder

inline uint64_t Of(std::span<const uint8_t> bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

inline std::string Line(const std::string& file, std::span<const uint8_t> bytes) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %zu %016llx\n", bytes.size(),
                  static_cast<unsigned long long>(Of(bytes)));
    return file + buf;
}

// The line for file in list ("<size> <hash>"), or nothing when the list names no such file.
inline std::optional<std::string> Find(std::string_view list, std::string_view file) {
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string_view::npos) end = list.size();
        std::string_view line = list.substr(at, end - at);
        if (line.size() > file.size() && line.substr(0, file.size()) == file && line[file.size()] == ' ')
            return std::string(line.substr(file.size() + 1));
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace config_checksum
