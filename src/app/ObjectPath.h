#pragma once
#include <string>
#include <vector>

// The names along an object path, "Canvas/HomePanel/PlayBtn1"; empty parts (a doubled, leading or
// trailing '/') are skipped, so "Canvas//HomePanel/" names the same objects.
inline std::vector<std::string> SplitObjectPath(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t a = 0; a <= path.size();) {
        size_t b = path.find('/', a);
        if (b == std::string::npos) b = path.size();
        if (b > a) parts.push_back(path.substr(a, b - a));
        a = b + 1;
    }
    return parts;
}
