#pragma once
#include <string>
#include <unordered_map>
#include <vector>

// Translated interface texts: a language list and one key -> text file per language, both XML text
// resources under LanguageFolder. No screen of this game looks texts up yet; a host that starts it
// gets texts by key and a ChangeLangEvent on EventMgr when the language changes.
//
// Texts are only ever added: the first text a key gets stays for the run, also across a change of
// language, so a key the new language lacks still shows a text rather than its key.
class I18NMgr {
public:
    struct LanguageInfo {
        std::string Name;      // the language code, "cn"
        std::string Title;     // its display name
        std::string FileName;  // resource name of its text file inside LanguageFolder
        bool operator==(const LanguageInfo&) const = default;
    };

    static inline std::string DefaultLanguageName = "cn";
    static inline std::string LanguageFolder = "Language";

    // Reads the language list, then loads DefaultLanguageName.
    static void Initialize();
    // Reads the language list at LanguageFolder + "/LanguageSetting" again.
    static void RefreshLanguageListInfo();
    static std::vector<LanguageInfo> LanguageListInfo() { return confList; }
    static const LanguageInfo& CurrentLanguage() { return _currentLanguage; }
    // The text stored under key, or the key itself.
    static std::string GetStr(const std::string& key);
    // Loads li's texts, then sends ChangeLangEvent (empty payload) through EventMgr.
    static void ChangeLanguage(const LanguageInfo& li);

    // A missing resource or a malformed file throws engine::XmlError to the caller of these; the state
    // is left as it was before the call.

    // ---- For tests only ----
    static void ResetForTests();

private:
    static void LoadLanguage(const std::string& name);
    static void LoadLanguage(const LanguageInfo& li);

    static inline std::unordered_map<std::string, std::string> strKey;
    static inline std::vector<LanguageInfo> confList;
    static inline LanguageInfo _currentLanguage;
};
