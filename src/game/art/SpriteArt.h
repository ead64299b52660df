#pragma once

// Hands the engine's sprite library a drawing for every kind the game's sprite manifest names (ball,
// coin, panel, ...). Every program that shows the game's pictures calls it before the first picture
// is loaded; calling it again does nothing. The start scene calls it, so the game and its hosts get
// the pictures by building the scene.
void RegisterSpriteArt();
