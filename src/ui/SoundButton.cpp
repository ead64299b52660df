/*
 * Adds a listener to the object's Button that looks up the AudioManager at each click, so it may
 * be absent.
 */
#include "ui/SoundButton.h"

#include "engine/ui/Selectable.h"
#include "ui/AudioManager.h"

BINGO_REGISTER_COMPONENT(SoundButton);

void SoundButton::Awake() {
    if (auto* button = GetComponent<engine::Button>())
        button->onClick.Add(
            [] {
                if (auto* audio = AudioManager::Instance()) audio->ClickButton();
            },
            life());
}
