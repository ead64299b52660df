#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Translated interface texts: a language list and one key -> text file per language, both XML text
// resources under LanguageFolder. Template labels name their key ("key") and code asks GetStr or
// Format; a change of language relabels every keyed label of the scene at once and then sends
// ChangeLangEvent on EventMgr, so screens that compose texts in code write them again.
//
// A language's texts replace the ones loaded before; a key the new language lacks keeps the text it
// had, so it still shows a text rather than its key. Within one file the first text of a key counts.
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
    static std::string GetStr(const std::string& key) { return GetStrOr(key, key); }
    // The text stored under key, or fallback (a template's or a table's own text).
    static std::string GetStrOr(const std::string& key, const std::string& fallback);
    // The text under key with each "{name}" replaced by its value ("{count} Cards Played"). A
    // placeholder without a value stays as written, so a missing argument shows rather than hides.
    static std::string Format(const std::string& key,
                              std::initializer_list<std::pair<std::string_view, std::string>> args);
    // The language the system asks for, from the first set of LC_ALL, LC_MESSAGES and LANG (as
    // POSIX orders them): "cn" for a Chinese locale ("zh_CN.UTF-8", "zh_TW", "zh"), otherwise "en"
    // (also for "C", "POSIX" and nothing set). env reads one variable, null when unset.
    static std::string SystemLanguage(const char* (*env)(const char*));
    // The language of the list named name, or null.
    static const LanguageInfo* FindLanguage(const std::string& name);
    // Loads li's texts, then sends ChangeLangEvent (empty payload) through EventMgr.
    static void ChangeLanguage(const LanguageInfo& li);

    // A missing resource or a malformed file throws engine::XmlError to the caller of these; the state
    // is left as it was before the call.

    static const std::unordered_map<std::string, std::string>& Texts() { return strKey; }

    // ---- For tests only ----
    static void ResetForTests();

private:
    static void LoadLanguage(const std::string& name);
    static void LoadLanguage(const LanguageInfo& li);

    static inline std::unordered_map<std::string, std::string> strKey;
    static inline std::vector<LanguageInfo> confList;
    static inline LanguageInfo _currentLanguage;
};
