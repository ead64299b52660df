#include "services/FireBaseSDK.h"

#include "engine/scene/GameObject.h"

BINGO_REGISTER_COMPONENT(FireBaseSDK);
