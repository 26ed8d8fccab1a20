/*
 * Declares a node that stores tile ids in a grid of integer cells and takes their definitions from
 * a shared TileSet. Cells are addressed by column and row, while world_to_map and map_to_world
 * convert between cells and the node's local space.
 */
#pragma once

#include "Array.hpp"
#include "Node2D.hpp"
#include "Rect2.hpp"
#include "Ref.hpp"
#include "TileSet.hpp"
#include "Vector2.hpp"

namespace godot {

class TileMap : public Node2D {
public:
    static const char *___get_class_name() { return "TileMap"; }
    static TileMap *_new();

    // Marks an empty cell on reads and erases one on writes, so it can't serve as a tile id.
    enum { INVALID_CELL = -1 };

    Vector2 get_cell_size() const;              // (64, 64) by default
    void set_cell_size(const Vector2 &size);
    Ref<TileSet> get_tileset() const;
    void set_tileset(const Ref<TileSet> &tileset);
    int64_t get_cell(int64_t x, int64_t y) const;         // INVALID_CELL when empty
    int64_t get_cellv(const Vector2 &position) const;
    void set_cell(int64_t x, int64_t y, int64_t tile, bool flip_x = false, bool flip_y = false,
                  bool transpose = false);                 // INVALID_CELL erases
    void set_cellv(const Vector2 &position, int64_t tile, bool flip_x = false, bool flip_y = false,
                   bool transpose = false);
    void clear();
    Array get_used_cells() const;                          // Vector2 cells sorted by y, then x
    Array get_used_cells_by_id(int64_t id) const;
    Rect2 get_used_rect() const;                           // in cells
    // With 64 by 64 square cells, (130, 70) lies in cell (2, 1); map_to_world turns that cell back
    // into its corner, (128, 64), not the original point.
    Vector2 world_to_map(const Vector2 &local_position) const;
    Vector2 map_to_world(const Vector2 &cell, bool ignore_half_ofs = false) const;
    int64_t get_collision_layer() const;
    void set_collision_layer(int64_t layer);
    int64_t get_collision_mask() const;
    void set_collision_mask(int64_t mask);
};

} // namespace godot
