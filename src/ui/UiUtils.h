#pragma once
#include <memory>
#include <string>

#include "core/Value.h"

namespace engine {
class GameObject;
class RectTransform;
struct Material;
}  // namespace engine

// The interface helpers of the shared helper namespace (see core/Utils.h).
namespace Utils {

// The floating tip (a TipsPanel copy on layer 10); dropped while another tip is on its way.
void ShowTips(const std::string& str);
// Greys out (true) or restores (false) the text, or else the image, of one element.
void ToGray(engine::RectTransform& trans, bool vaule);
// ToGray on the element and every descendant, depth first in child order.
void AllGameObjectToGray(engine::RectTransform& trans, bool vaule);
// First-time guide number id: shown once per install, counted as seen when it opens.
void CheckGuide(int id, engine::GameObject* target, Action ac);
// A copy of the guide hint "Prefab/guide" under parent.
engine::GameObject* CreatGuide(engine::GameObject* parent);
// The dollar (type 1) or coin win effect under parent.
engine::GameObject* CreatWinEffect(engine::GameObject* parent, int type);
// Scales to (1, 1, 1) over time seconds with an out-back ease, then calls callBack if given.
void DoPanelAnimi(engine::RectTransform& trans, float time, Action callBack = nullptr);
// A copy of the object template at path under parent; null, with a console error, when absent.
engine::GameObject* LoadResIns(const std::string& path, engine::GameObject* parent);

// The grey material, loaded on first use.
extern std::shared_ptr<engine::Material> gray;

}  // namespace Utils
