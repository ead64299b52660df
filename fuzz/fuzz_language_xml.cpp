// Language resources are XML text a translator edits: any bytes must either read or be refused with
// an XmlError, never crash or throw anything else. The input is a language list, a NUL byte, and a
// language file that every language of the list is given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/I18NMgr.h"
#include "engine/app/Resources.h"
#include "engine/app/Xml.h"

namespace {

// Every element of the document, read the way a caller reads them.
void Walk(const engine::XmlDocument& doc) {
    std::vector<engine::XmlElement> todo;
    if (auto root = doc.Root()) todo.push_back(root);
    while (!todo.empty()) {
        engine::XmlElement e = todo.back();
        todo.pop_back();
        (void)e.Name();
        (void)e.Text();
        (void)e.Attribute("key");
        for (auto& c : e.ChildElements()) todo.push_back(c);
    }
}

void Put(const std::string& name, std::string_view text) {
    engine::Resources::AddMemoryAsset("FuzzLang/" + name, std::vector<uint8_t>(text.begin(), text.end()),
                                      ".xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    try {
        Walk(engine::XmlDocument::Parse(all, "fuzz"));
    } catch (const engine::XmlError&) {
    }

    size_t cut = all.find('\0');
    std::string_view list = all.substr(0, cut);
    std::string_view file = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
    I18NMgr::ResetForTests();
    I18NMgr::LanguageFolder = "FuzzLang";
    Put("LanguageSetting", list);
    try {
        I18NMgr::RefreshLanguageListInfo();
        auto languages = I18NMgr::LanguageListInfo();
        for (auto& li : languages) Put(li.FileName, file);
        I18NMgr::Initialize();
        for (size_t i = 0; i < languages.size() && i < 4; ++i) I18NMgr::ChangeLanguage(languages[i]);
        (void)I18NMgr::GetStr("key");
    } catch (const engine::XmlError&) {
    }
    engine::Resources::ClearMemoryAssets();
    return 0;
}
