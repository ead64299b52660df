#include <cstdio>

#include "engine/Engine.h"
#include "engine/headless/HeadlessDriver.h"

int main() {
    std::printf("bingo %s\n", engine::Application::version().c_str());
    return 0;
}
