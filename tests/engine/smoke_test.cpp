/*
 * Passes once built, showing that the engine's main header compiles.
 */
#include <gtest/gtest.h>
#include "engine/Engine.h"
TEST(Smoke, Builds) { SUCCEED(); }
