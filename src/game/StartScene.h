#pragma once

// Builds the objects the start scene holds from the outset: the interface canvas with the panel
// root, the event center, the timer driver, the sound player and the boot object; the game's sprite
// drawings are registered first.
void BuildStartScene();
