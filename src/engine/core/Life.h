#pragma once
#include <memory>

namespace engine {

// Shared liveness flag of a scene object or component. Weak references, event listeners, timers,
// tweens and routines hold it so they can tell when their owner has gone.
struct Life {
    bool alive = true;
};
using LifeToken = std::shared_ptr<Life>;

inline bool IsAlive(const std::shared_ptr<Life>& life) {
    return life && life->alive;
}

}  // namespace engine
