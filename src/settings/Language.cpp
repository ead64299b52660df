#include "settings/Language.h"

#include "core/I18NMgr.h"
#include "engine/core/Debug.h"
#include "state/GameData.h"

namespace language {

std::string AtStart(const std::string& forced, Env env) {
    if (!forced.empty()) return forced;
    const std::string stored = GameData::Get(keys::Language);
    if (!stored.empty()) {
        if (I18NMgr::FindLanguage(stored)) return stored;
        // A hand edit or a language a later build dropped: the system decides, as on a first start.
        engine::Debug::LogWarning(std::string("Player data \"") + keys::Language.name + "\" = \"" + stored +
                                  "\" is not a known language; following the system's");
    }
    return I18NMgr::SystemLanguage(env);
}

void Start(const std::string& forced, Env env) {
    I18NMgr::DefaultLanguageName = "en";
    I18NMgr::Initialize();
    if (const auto* li = I18NMgr::FindLanguage(AtStart(forced, env)); li && li->Name != "en")
        I18NMgr::ChangeLanguage(*li);
}

bool Choose(const std::string& name) {
    const auto* li = I18NMgr::FindLanguage(name);
    if (!li) return false;
    GameData::Set(keys::Language, li->Name);
    if (I18NMgr::CurrentLanguage().Name != li->Name) I18NMgr::ChangeLanguage(*li);
    return true;
}

}  // namespace language
