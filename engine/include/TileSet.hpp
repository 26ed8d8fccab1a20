#pragma once

#include "Array.hpp"
#include "Resource.hpp"

namespace godot {

class TileSet : public Resource {
public:
    static const char *___get_class_name() { return "TileSet"; }
    static TileSet *_new();

    bool is_tile_solid(int64_t id) const;     // every id is solid unless marked otherwise
    void set_tile_solid(int64_t id, bool solid);
};

} // namespace godot
