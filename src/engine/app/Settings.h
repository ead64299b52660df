#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Installation settings: mail account, links, server address, ad units. The caller gives the compiled
// default; `settings.json` in the config folder overrides it, and an environment variable BINGO_<KEY>
// (the key upper-cased) overrides both. Values are never logged, so a password stays where the person
// put it.
class Settings {
public:
    static std::string Get(std::string_view key, std::string_view fallback = {});
    static int GetInt(std::string_view key, int fallback);
    // A timeout in seconds, decimals allowed; anything but a positive number of at most a day gives
    // the fallback, so nothing set by hand can make a wait last for ever.
    static double GetSeconds(std::string_view key, double fallback);

    // Reads settings.json again (tests, or after the config folder changed). A file that is not a
    // flat JSON object of strings, numbers and booleans is reported on the console and ignored.
    static void Reload();
    // Parses the text of a settings file; on failure returns nothing and sets `error` (with the
    // position in the text).
    static std::optional<std::map<std::string, std::string>> Parse(std::string_view text, std::string& error);
    // The variable that overrides a key: "mail_password" -> "BINGO_MAIL_PASSWORD".
    static std::string EnvName(std::string_view key);
};

}  // namespace engine
