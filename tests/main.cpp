// The test program's start: the game's sprite drawings are registered as the game registers them, so
// every test that shows a picture draws the game's own, whichever fixture it uses; and the English
// texts are loaded as the game loads them first, so a text the code asks for by key reads as a
// player reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/I18NMgr.h"
#include "game/art/SpriteArt.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The fixtures' texts are English: a game started here (or a bingo run from here) reads an English
    // locale whatever the developer's. A test of the system's language sets its own.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
    RegisterSpriteArt();
    try {
        I18NMgr::DefaultLanguageName = "en";
        I18NMgr::Initialize();
    } catch (const std::exception& e) {
        // The tests of texts fail on their own; the rest still run.
        std::fprintf(stderr, "no English texts: %s\n", e.what());
    }
    return RUN_ALL_TESTS();
}
