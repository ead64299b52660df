// The test program's start: the game's sprite drawings are registered as the game registers them, so
// every test that shows a picture draws the game's own, whichever fixture it uses.
#include <gtest/gtest.h>

#include "game/art/SpriteArt.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    RegisterSpriteArt();
    return RUN_ALL_TESTS();
}
