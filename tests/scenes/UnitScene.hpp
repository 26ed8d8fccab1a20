#pragma once
// The small world units live in, built as the data pack builds it, for the unit tests and the
// benchmarks alike: the data pack's services and a readied root object, an area scaled by the
// world scale and named current, tiles under it, and unit nodes with a unit scene's children.

#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"

#include <datapack/Services.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace scenes {

// A node of an engine class, named, with a script attached when one is given; null for a class
// the engine does not know.
eng::Node *node(const char *engine_class, const char *name, const char *script = nullptr);

// A collision shape holding a rectangle of half size `extents`.
eng::Node *boxShape(godot::Vector2 extents);

struct UnitKit {
    std::vector<std::string> animations{"Idle", "Walk", "Jump"};
    std::vector<std::string> sounds{"Hit"}; // AudioStreamPlayer2D children of SamplePlayer2D
    bool samplePlayer = true;
    bool animPlayer = true;
    bool sprite = true;
    bool damageArea = false;
    bool extraScript = false; // an "ExtraScript" child
    bool body = true;         // a box shape of `extents`
    godot::Vector2 extents{4, 6};
    std::vector<std::pair<const char *, godot::Variant>> properties; // registered properties
    const char *script = "Unit"; // the library class the unit node carries
};

// Makes the service nodes "achievements_core" and "Root/Hud".
using ServiceMaker = std::function<eng::Node *(const char *name)>;

// The data pack's services, "achievements_core" and "Root/Hud", then the root object, readied, and
// the loader told the world scale. `skip` leaves one of "achievements_core", "data", "loader" out.
datapack::Services addServices(eng::SceneTree &tree, double scale, const std::string &skip, const ServiceMaker &service,
                               eng::Node **rootObject);

// `area` scaled by the world scale under the tree's root; the loader's current area unless `skip`
// is "area".
void addArea(eng::SceneTree &tree, const datapack::Services &services, eng::Node2D *area, double scale,
             const std::string &skip = "");

// A tile map of 8 × 8 cells under `parent`; each pair is a solid cell (x, y).
eng::Node2D *addTiles(eng::Node *parent, const std::vector<std::pair<int, int>> &cells);

// A unit node carrying the kit's library class, with the children the kit names; its "ExtraScript"
// child carries `extraScript`. Not in the tree.
eng::Node2D *makeUnit(const char *name, const UnitKit &kit, const char *extraScript);

} // namespace scenes
