#pragma once
// Starting a game the way the engine does: the main scene goes under the tree's root. A main scene
// whose root node is named "root" stands for the root itself: its children (the service nodes, then
// the game's "Root") become the root's children in their order, as the engine's autoloads and main
// scene would be. Any other scene is added under the root as it is.

#include "runtime/Node.hpp"

#include <string>

namespace datapack {

struct MainSceneOptions {
    std::string user_dir; // handed to the "data" service before it enters the tree; "" keeps saves in memory
    int mode = -1;        // the game mode put in the store (its "mode") before anything is ready; -1 puts none
};

// Loads and instances the scene and adds it; the node that was added last (the game), or null with
// the reason in *error when the scene does not load or instance.
eng::Node *start_main_scene(eng::SceneTree &tree, const std::string &path, const MainSceneOptions &options,
                            std::string *error);

} // namespace datapack
