#include "engine/ui/UiTweens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

Tween DOFade(Graphic& g, float end, float d) {
    return DOTween::To(
        g, [&g] { return g.color().a; },
        [&g](float a) {
            Color c = g.color();
            c.a = a;
            g.color(c);
        },
        end, d);
}
Tween DOFade(CanvasGroup& g, float end, float d) {
    return DOTween::To(
        g, [&g] { return g.alpha(); }, [&g](float a) { g.alpha(a); }, end, d);
}
Tween DOColor(Graphic& g, Color end, float d) {
    return DOTween::To(
        g, [&g] { return g.color(); }, [&g](Color c) { g.color(c); }, end, d);
}
Tween DOFillAmount(Image& i, float end, float d) {
    return DOTween::To(
        i, [&i] { return i.fillAmount(); }, [&i](float f) { i.fillAmount(f); }, end, d);
}

}  // namespace engine
