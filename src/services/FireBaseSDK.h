#pragma once
#include "engine/scene/Component.h"

// The push-messaging hook of the start scene. Messaging is not used on this platform, so it starts
// nothing.
class FireBaseSDK : public engine::Behaviour {
public:
    void InitMessaging() {}
};
