#include <cstring>

#include "core/Utils.h"
#include "engine/core/Guid.h"

int64_t Utils::GenerateId() {
    auto bytes = engine::Guid::NewGuid().ToByteArray();
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | bytes[static_cast<size_t>(i)];
    int64_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

std::string Utils::CreatUserId() {
    return engine::Guid::NewGuid().ToString("D");
}

std::string Utils::Base64Code(const std::string& str) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((str.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(str[k])); };
    for (; i + 2 < str.size(); i += 3) {
        uint32_t n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
    }
    if (size_t rest = str.size() - i; rest > 0) {
        uint32_t n = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}
