/*
 * Makes the do-nothing messaging component known to the engine's component registration.
 */
#include "services/FireBaseSDK.h"

#include "engine/GameObject.h"

BINGO_REGISTER_COMPONENT(FireBaseSDK);
