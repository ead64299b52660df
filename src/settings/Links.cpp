#include "settings/Links.h"

#include "engine/app/Application.h"
#include "engine/app/Settings.h"

namespace {
constexpr const char* kPrivacy = "https://bingo.example.com/privacy.html";
constexpr const char* kRules = "https://bingo.example.com/rules.html";
constexpr const char* kStore = "https://bingo.example.com/store";

Links::Opener& Seam() {
    static Links::Opener opener;
    return opener;
}
}  // namespace

std::string Links::PrivacyUrl() {
    return engine::Settings::Get("privacy_url", kPrivacy);
}
std::string Links::RulesUrl() {
    return engine::Settings::Get("rules_url", kRules);
}
std::string Links::StoreUrl() {
    return engine::Settings::Get("store_url", kStore);
}

bool Links::Open(const std::string& url) {
    if (Seam()) return Seam()(url);
    return engine::Application::OpenURL(url);
}

void Links::SetOpener(Opener opener) {
    Seam() = std::move(opener);
}
