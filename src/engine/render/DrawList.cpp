/*
 * Builds upright quads, with corners in the order that Quad expects, for a y axis pointing up.
 */
#include "engine/render/DrawList.h"

namespace engine::render {

Quad Quad::Rect(float x, float y, float w, float h, Color c, std::string sprite) {
    Quad q;
    q.sprite = std::move(sprite);
    q.corners = {Vector2{x, y}, Vector2{x, y + h}, Vector2{x + w, y + h}, Vector2{x + w, y}};
    q.color = c;
    return q;
}

}  // namespace engine::render
