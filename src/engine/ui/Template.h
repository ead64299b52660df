#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

// Interface templates and prefabs: "UI/HomePanel" is assets/UI/HomePanel.json, "Prefab/guide" is
// assets/Prefab/guide.json. A file holds one node:
//   {"name": "HomePanel", "active": true,
//    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "pos": [0, 0],
//             "size": [0, 0], "scale": [1, 1, 1], "rot": 0, "z": 0},
//    "components": [{"type": "Image", "sprite": "Texture/bg", "color": [1, 1, 1, 1]}, ...],
//    "children": [ ...nodes... ]}
// Component types are registered classes, by short or full name; each reads its own properties. A
// behaviour may carry "enabled": false.
//
// Resources::Load<GameObject>(path) gives the template as a detached tree (outside the scene, so
// nothing of it wakes), cached; Instantiate copies it into the scene. A malformed file is reported on
// the console with its name and the place of the fault, and loads as empty.
class TemplateLoader {
public:
    // Builds the tree of one template's text; null after a console error naming `file`.
    static std::unique_ptr<GameObject> Parse(std::string_view text, const std::string& file);
    // The tree of a resource path (uncached; Resources::Load caches).
    static std::unique_ptr<GameObject> LoadFile(const std::string& path);

    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxNodes = 20000;
};

}  // namespace engine
