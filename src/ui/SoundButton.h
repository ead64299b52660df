#pragma once
#include "engine/scene/GameObject.h"

// Gives the button on its object the click sound.
class SoundButton : public engine::Behaviour {
protected:
    void Awake() override;
};
