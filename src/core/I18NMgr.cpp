#include "core/I18NMgr.h"

#include "core/EventMgr.h"
#include "core/Log.h"
#include "engine/app/Xml.h"
#include "engine/render/Sprites.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

void I18NMgr::Initialize() {
    RefreshLanguageListInfo();
    LoadLanguage(DefaultLanguageName);
}

void I18NMgr::RefreshLanguageListInfo() {
    // Parsed before the old list goes, so a broken list file leaves the known languages in place.
    engine::XmlDocument doc = engine::XmlDocument::LoadResource(LanguageFolder + "/LanguageSetting");
    confList.clear();
    engine::XmlElement root = doc.Root();
    if (!root) return;
    for (const engine::XmlElement& e : root.ChildElements()) {
        LanguageInfo li{e.AttributeOr("name"), e.AttributeOr("title"), e.AttributeOr("file_name")};
        Log::Info("加载语言:" + li.Title + "|" + li.Name);
        confList.push_back(std::move(li));
    }
}

std::string I18NMgr::GetStrOr(const std::string& key, const std::string& fallback) {
    auto it = strKey.find(key);
    return it != strKey.end() ? it->second : fallback;
}

std::string I18NMgr::Format(const std::string& key,
                            std::initializer_list<std::pair<std::string_view, std::string>> args) {
    const std::string pattern = GetStr(key);
    std::string out;
    out.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        size_t open = pattern.find('{', i);
        size_t close = open == std::string::npos ? open : pattern.find('}', open + 1);
        if (close == std::string::npos) break;
        out.append(pattern, i, open - i);
        std::string_view name(pattern.data() + open + 1, close - open - 1);
        const std::string* value = nullptr;
        for (const auto& [n, v] : args)
            if (n == name) value = &v;
        if (value)
            out += *value;
        else
            out.append(pattern, open, close - open + 1);
        i = close + 1;
    }
    out.append(pattern, i, std::string::npos);
    return out;
}

std::string I18NMgr::SystemLanguage(const char* (*env)(const char*)) {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = env(var);
        if (!v || !*v) continue;
        std::string_view locale(v);
        return locale.substr(0, 2) == "zh" && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' ||
                                               locale[2] == '-' || locale[2] == '@')
                   ? "cn"
                   : "en";
    }
    return "en";
}

const I18NMgr::LanguageInfo* I18NMgr::FindLanguage(const std::string& name) {
    const LanguageInfo* found = nullptr;
    for (const LanguageInfo& li : confList)
        if (li.Name == name) found = &li;  // the last of several with one name
    return found;
}

void I18NMgr::ChangeLanguage(const LanguageInfo& li) {
    LoadLanguage(li);
    // Every keyed label of the scene, shown or not, takes the new text before any screen hears of
    // the change, so a screen that composes texts reads labels already in the new language.
    for (engine::Text* t : engine::GameObject::FindObjectsOfType<engine::Text>(true)) t->Localize();
    EventMgr::Instance()->Send(EventList::ChangeLangEvent, Payload(std::vector<Value>{}));
}

void I18NMgr::LoadLanguage(const std::string& name) {
    if (const LanguageInfo* found = FindLanguage(name)) LoadLanguage(*found);
}

void I18NMgr::LoadLanguage(const LanguageInfo& li) {
    // The file is read whole before anything changes: a missing or broken file throws and leaves the
    // current language and the texts as they were.
    engine::XmlDocument doc = engine::XmlDocument::LoadResource(LanguageFolder + "/" + li.FileName);
    const bool another = li.Name != _currentLanguage.Name;
    _currentLanguage = li;
    engine::XmlElement root = doc.Root();
    if (!root) return;
    std::unordered_map<std::string, std::string> texts;
    for (const engine::XmlElement& e : root.ChildElements()) {
        auto key = e.Attribute("key");
        if (!key || texts.count(*key)) continue;
        if (auto text = e.Attribute("text")) texts.emplace(std::move(*key), std::move(*text));
    }
    for (auto& [key, text] : texts) strKey[key] = std::move(text);
    engine::Text::SetLookup(GetStrOr);
    // Pictures with words in them are made again, in the new language, when next drawn.
    engine::render::SpriteLibrary::SetTextLookup(GetStrOr);
    if (another) engine::render::SpriteLibrary::Shared().ClearCache();
}

void I18NMgr::ResetForTests() {
    engine::Text::SetLookup(nullptr);
    engine::render::SpriteLibrary::SetTextLookup(nullptr);
    engine::render::SpriteLibrary::Shared().ClearCache();
    strKey.clear();
    confList.clear();
    _currentLanguage = {};
    DefaultLanguageName = "cn";
    LanguageFolder = "Language";
}
