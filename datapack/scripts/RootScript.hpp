#pragma once
// The main scene's "Root": once the display, the map and the level holder under it are ready, it
// starts the game library's root object and achievement tracker and loads the first level.

#include "runtime/Script.hpp"

namespace datapack {

class RootScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/root.gd";

    static void register_class(); // registers the script class under kPath, its methods and properties

    // Hands the loader the screen layer and the platform object ("ScreenLayer", "Steam" children),
    // then PelkoNative `onReady`, achievements_core `init(definitions, Root)` and `loadAll`, each
    // when the node has it, then the loader's `loadLevel(firstLevel)`.
    void ready();
    void quit(); // the game ends: achievements_core `onQuit` when it has it
    eng::Array getDefinitions() const; // the achievement definitions handed to the tracker (shared)
    eng::String getFirstLevel() const; // the level loaded at the start

private:
    eng::String first_level_ = "demo";
    eng::Array definitions_;
};

} // namespace datapack
