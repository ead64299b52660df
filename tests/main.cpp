// The test program's start: the game's sprite drawings are registered as the game registers them, so
// every test that shows a picture draws the game's own, whichever fixture it uses.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/art/SpriteArt.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The fixtures' texts are English: a game started here (or a bingo run from here) reads an English
    // locale whatever the developer's. A test of the system's language sets its own.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "C.UTF-8", 1);
    RegisterSpriteArt();
    return RUN_ALL_TESTS();
}
