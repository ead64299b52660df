#pragma once
#include <functional>
#include <string>

// The browser links of the settings screen and the rating prompt. They are installation settings
// ("privacy_url", "rules_url", "store_url" in settings.json or BINGO_PRIVACY_URL and friends) with
// compiled-in defaults, and open through the engine, which passes on web links only.
class Links {
public:
    static std::string PrivacyUrl();
    static std::string RulesUrl();
    static std::string StoreUrl();

    // Opens a link in the browser; false when it could not be.
    static bool Open(const std::string& url);
    // Where Open sends links instead of the browser (tests); null restores the browser.
    using Opener = std::function<bool(const std::string&)>;
    static void SetOpener(Opener opener);
};
