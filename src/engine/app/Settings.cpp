#include "engine/app/Settings.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/app/Application.h"
#include "engine/core/Charconv.h"
#include "engine/core/Debug.h"

namespace engine {

namespace {

struct State {
    bool loaded = false;
    std::map<std::string, std::string> values;
};

State& S() {
    static State s;
    return s;
}

// Whether users other than the owner can get through every folder from the root down to dir
// (search permission for `classes`, S_IXGRP and/or S_IXOTH, at each level).
bool OthersCanEnter(const std::string& dir, mode_t classes) {
    std::error_code ec;
    std::filesystem::path at = std::filesystem::absolute(dir, ec);
    if (ec) return false;
    for (;;) {
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || (st.st_mode & classes) == 0) return false;
        if (!at.has_relative_path()) return true;
        at = at.parent_path();
    }
}

// A password in a file other users can read is said once a load. The file is the person's own: they
// are told, it is not changed behind their back.
void WarnIfOthersCanRead(const std::string& file, const std::map<std::string, std::string>& values) {
    auto it = values.find("mail_password");
    if (it == values.end() || it->second.empty()) return;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return;
    const std::string dir = Application::configPath();
    const bool group = (st.st_mode & S_IRGRP) && OthersCanEnter(dir, S_IXGRP | S_IXOTH);
    const bool world = (st.st_mode & S_IROTH) && OthersCanEnter(dir, S_IXOTH);
    if (!group && !world) return;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
    Debug::LogWarning("Settings file " + file +
                      " holds the mail password and other users can read it (mode " + mode +
                      "): chmod 600 it, or give the password as BINGO_MAIL_PASSWORD");
}

void Load() {
    State& s = S();
    s.loaded = true;
    s.values.clear();
    std::string file = Application::configPath() + "/settings.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) return;  // no file: the defaults stand
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (auto parsed = Settings::Parse(text.str(), error))
        s.values = std::move(*parsed);
    else
        Debug::LogError("Settings file " + file + " ignored: " + error);
    WarnIfOthersCanRead(file, s.values);
}

}  // namespace

std::optional<std::map<std::string, std::string>> Settings::Parse(std::string_view text, std::string& error) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        // Parse again with exceptions for the position of the fault.
        try {
            auto again = nlohmann::json::parse(text.begin(), text.end());
            (void)again;
        } catch (const nlohmann::json::parse_error& e) {
            error = "not valid JSON at byte " + std::to_string(e.byte);
            return std::nullopt;
        } catch (const nlohmann::json::exception& e) {  // e.g. a number out of range
            error = std::string("not valid JSON: ") + e.what();
            return std::nullopt;
        }
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "expected an object of settings";
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    for (auto& [key, value] : doc.items()) {
        if (value.is_string())
            out[key] = value.get<std::string>();
        else if (value.is_number_integer())
            out[key] = std::to_string(value.get<long long>());
        else if (value.is_number() || value.is_boolean())
            out[key] = value.dump();
        else {
            error = "setting \"" + key + "\" must be a string, a number or true/false";
            return std::nullopt;
        }
    }
    return out;
}

std::string Settings::EnvName(std::string_view key) {
    std::string name = "BINGO_";
    for (char c : key)
        name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '_';
    return name;
}

std::string Settings::Get(std::string_view key, std::string_view fallback) {
    if (const char* env = std::getenv(EnvName(key).c_str())) return env;
    if (!S().loaded) Load();
    auto it = S().values.find(std::string(key));
    return it != S().values.end() ? it->second : std::string(fallback);
}

int Settings::GetInt(std::string_view key, int fallback) {
    std::string v = Get(key, "");
    if (v.empty()) return fallback;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    return end && *end == '\0' ? static_cast<int>(n) : fallback;
}

double Settings::GetSeconds(std::string_view key, double fallback) {
    std::string v = Get(key, "");
    double seconds = 0;
    auto [end, ec] = engine::FromChars(v.data(), v.data() + v.size(), seconds);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !(seconds > 0) || seconds > 86400)
        return fallback;
    return seconds;
}

void Settings::Reload() {
    Load();
}

}  // namespace engine
