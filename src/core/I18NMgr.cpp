#include "core/I18NMgr.h"

#include "core/EventMgr.h"
#include "core/Log.h"
#include "engine/app/Xml.h"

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

std::string I18NMgr::GetStr(const std::string& key) {
    auto it = strKey.find(key);
    return it != strKey.end() ? it->second : key;
}

void I18NMgr::ChangeLanguage(const LanguageInfo& li) {
    LoadLanguage(li);
    EventMgr::Instance()->Send(EventList::ChangeLangEvent, Payload(std::vector<Value>{}));
}

void I18NMgr::LoadLanguage(const std::string& name) {
    const LanguageInfo* found = nullptr;
    for (const LanguageInfo& li : confList)
        if (li.Name == name) found = &li;  // the last of several with one name
    if (found) LoadLanguage(*found);
}

void I18NMgr::LoadLanguage(const LanguageInfo& li) {
    // The file is read whole before anything changes: a missing or broken file throws and leaves the
    // current language and the texts as they were.
    engine::XmlDocument doc = engine::XmlDocument::LoadResource(LanguageFolder + "/" + li.FileName);
    _currentLanguage = li;
    engine::XmlElement root = doc.Root();
    if (!root) return;
    for (const engine::XmlElement& e : root.ChildElements()) {
        auto key = e.Attribute("key");
        if (!key || strKey.count(*key)) continue;
        if (auto text = e.Attribute("text")) strKey.emplace(std::move(*key), std::move(*text));
    }
}

void I18NMgr::ResetForTests() {
    strKey.clear();
    confList.clear();
    _currentLanguage = {};
    DefaultLanguageName = "cn";
    LanguageFolder = "Language";
}
