#pragma once
#include <string>

// The language the game speaks: the one the player picked on the settings screen, kept in the
// store; until there is one, each start follows the system's (the locale variables; in a browser,
// the page's languages) and falls back to English.
namespace language {

// Reads an environment variable, null when unset (std::getenv, or a table in tests).
using Env = const char* (*)(const char*);

// The language a start uses: forced when not empty (the command line's --language), else the stored
// choice when it names a known language (another is ignored with a warning), else the system's.
// Needs the language list read (I18NMgr::Initialize).
std::string AtStart(const std::string& forced, Env env);

// Loads the texts before anything is drawn: English first, so a key another language lacks still
// reads in English, then the language AtStart picks.
void Start(const std::string& forced, Env env);

// The player's pick: kept in the store and, when it is not the current language, every open screen
// relabelled at once (ChangeLanguage). False for a name the language list does not have.
bool Choose(const std::string& name);

}  // namespace language
