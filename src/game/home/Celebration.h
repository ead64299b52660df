#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

// The game's celebrations, drawn with the engine's particle bursts. Each one is fire and forget: it
// adds an object that removes itself when its last particle has gone, and nothing in the game waits
// on it, so a run plays the same with or without them (the bursts draw their own random numbers).
namespace Celebration {

// A paid line: confetti and sparkles thrown up from the line's cells (canvas positions).
engine::ParticleSystem* Line(engine::GameObject& parent, const std::vector<engine::Vector3>& cells);
// A card that has paid all its lines: a shower over the whole card and the fanfare. `centre` and
// `size` give the card's place on the canvas.
engine::ParticleSystem* FullCard(engine::GameObject& parent, engine::Vector3 centre, engine::Vector2 size);
// Coins (dollars for kind 1, sparkles for a gift card's pieces) bursting where a collected award
// lands on the top bar.
engine::ParticleSystem* CoinBurst(engine::GameObject& parent, engine::Vector3 at, int kind);

// The sound of a full card, on the effects channel (the settings' sound switch silences it).
inline constexpr const char* kFanfare = "fanfare";
// The clink of coins landing in the top bar.
inline constexpr const char* kCoinsLand = "coins_land";

}  // namespace Celebration
