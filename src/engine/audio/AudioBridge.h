#pragma once

namespace engine {

// Sends the scene's audio sources to the sound system (the mixer device, or silence when there is
// none). Called once at start-up, after audio::Audio::Init.
void InstallSoundMixer();

}  // namespace engine
