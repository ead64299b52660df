#pragma once
#include "engine/core/Types.h"
#include "engine/tween/Tween.h"

namespace engine {

class Graphic;
class Image;
class CanvasGroup;

// Tween shortcuts on interface pieces: each dies with its piece and is killed through it.
Tween DOFade(Graphic& g, float endAlpha, float duration);
Tween DOFade(CanvasGroup& g, float endAlpha, float duration);
Tween DOColor(Graphic& g, Color end, float duration);
Tween DOFillAmount(Image& i, float end, float duration);

}  // namespace engine
