#pragma once
#include <string>

// Builds the objects the start scene holds from the outset: the interface canvas with the panel
// root, the event center, the timer driver, the sound player and the boot object; the game's sprite
// drawings are registered first. The texts are in forcedLanguage ("en", "cn") when it is given, else in
// the player's stored choice, else in the system's.
void BuildStartScene(const std::string& forcedLanguage = {});
