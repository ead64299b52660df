// The test program's start: the game's sprite drawings are registered as the game registers them, so
// every test that shows a picture draws the game's own, whichever fixture it uses; and the English
// texts are loaded as the game loads them first, so a text the code asks for by key reads as a
// player reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

#include "core/I18NMgr.h"
#include "game/art/SpriteArt.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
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
