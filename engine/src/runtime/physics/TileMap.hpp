#pragma once
// Tile maps: cells in 16×16 chunks (levels of 1024×256 cells stay cheap to store and to query
// under a box), and each solid cell a static box of the cell size for bodies, areas and rays.

#include "runtime/Node2D.hpp"
#include "runtime/Resource.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

// Which tile ids collide: every id is solid unless listed as not solid.
class TileSet : public Resource {
    ENG_CLASS(TileSet, Resource)
public:
    bool is_tile_solid(int64_t id) const;
    void set_tile_solid(int64_t id, bool solid);
    Array get_non_solid_tiles() const;
    void set_non_solid_tiles(const Array &ids);

private:
    std::vector<int64_t> non_solid_; // sorted
};

class TileMap : public Node2D {
    ENG_CLASS(TileMap, Node2D)
public:
    static constexpr int64_t INVALID_CELL = -1;

    Vector2 get_cell_size() const { return cell_size_; }
    void set_cell_size(const Vector2 &size);
    Ref<TileSet> get_tileset() const { return tile_set_; }
    void set_tileset(const Ref<TileSet> &ts) { tile_set_ = ts; }

    int64_t get_cell(int64_t x, int64_t y) const {
        if (!in_range(x) || !in_range(y)) return INVALID_CELL;
        const Chunk *c = chunk_at(x >> 4, y >> 4); // arithmetic shifts: floor division by CHUNK
        return c ? c->ids[(y & (CHUNK - 1)) * CHUNK + (x & (CHUNK - 1))] : INVALID_CELL;
    }
    int64_t get_cellv(const Vector2 &pos) const;
    // The flip and transpose flags only change how a tile is drawn; a full-cell box is the same.
    void set_cell(int64_t x, int64_t y, int64_t id, bool flip_x = false, bool flip_y = false, bool transpose = false);
    void set_cellv(const Vector2 &pos, int64_t id, bool flip_x = false, bool flip_y = false, bool transpose = false);
    void clear();
    Array get_used_cells() const; // sorted by y, then x
    Array get_used_cells_by_id(int64_t id) const;
    Rect2 get_used_rect() const;
    Vector2 world_to_map(const Vector2 &local) const;
    Vector2 map_to_world(const Vector2 &cell, bool ignore_half_ofs) const;

    int64_t get_collision_layer() const { return layer_; }
    void set_collision_layer(int64_t layer) { layer_ = uint32_t(layer); }
    int64_t get_collision_mask() const { return mask_; }
    void set_collision_mask(int64_t mask) { mask_ = uint32_t(mask); }
    bool is_collision_enabled() const { return collision_enabled_; }
    void set_collision_enabled(bool on) { collision_enabled_ = on; }

    // For the space.
    uint32_t layer() const { return layer_; }
    uint32_t mask() const { return mask_; }
    bool collides() const { return collision_enabled_ && used_ > 0; }
    size_t used_count() const { return used_; }
    bool solid_at(int64_t x, int64_t y) const {
        int64_t id = get_cell(x, y);
        return id >= 0 && solid_id(int32_t(id));
    }
    // Calls f(x, y) for every solid cell in the inclusive range, visiting only stored chunks,
    // until f answers false.
    template <class F> void for_each_solid(int64_t x0, int64_t y0, int64_t x1, int64_t y1, F f) const;
    // A range that holds every used cell (it may be larger after erasures); false when empty.
    bool loose_bounds(int64_t &x0, int64_t &y0, int64_t &x1, int64_t &y1) const;

private:
    static constexpr int64_t CHUNK = 16; // a power of two: cells find their chunk by shifts
    struct Chunk {
        int32_t ids[CHUNK * CHUNK];
        int used = 0;
        Chunk();
    };
    std::unordered_map<uint64_t, Chunk> chunks_;
    // The stored chunks again as a flat grid over their bounding range, built at the first lookup
    // after a chunk came or went, so that a lookup is an index rather than a hash. A range far
    // larger than the chunks it holds keeps to the hash.
    mutable std::vector<const Chunk *> flat_;
    mutable int64_t flat_cx0_ = 0, flat_cy0_ = 0;
    mutable uint64_t flat_w_ = 0, flat_h_ = 0;
    mutable bool flat_valid_ = false, flat_used_ = false;
    size_t used_ = 0;
    Vector2 cell_size_{64, 64};
    Ref<TileSet> tile_set_;
    uint32_t layer_ = 1, mask_ = 1;
    bool collision_enabled_ = true;
    int64_t bx0_ = 0, by0_ = 0, bx1_ = -1, by1_ = -1; // grows on insertion, exact only when tight_
    bool tight_ = true;
    mutable std::vector<std::pair<int32_t, int32_t>> sorted_; // (y, x)
    mutable bool sorted_valid_ = true;

    static uint64_t key(int64_t cx, int64_t cy) { return (uint64_t(uint32_t(cy)) << 32) | uint32_t(cx); }
    void build_flat() const;
    const Chunk *chunk_at(int64_t cx, int64_t cy) const {
        if (!flat_valid_) build_flat();
        if (flat_used_) {
            uint64_t ix = uint64_t(cx - flat_cx0_), iy = uint64_t(cy - flat_cy0_);
            return ix < flat_w_ && iy < flat_h_ ? flat_[iy * flat_w_ + ix] : nullptr;
        }
        auto it = chunks_.find(key(cx, cy));
        return it == chunks_.end() ? nullptr : &it->second;
    }
    static int64_t fdiv(int64_t a) { return a >= 0 ? a / CHUNK : -((-a + CHUNK - 1) / CHUNK); }
    static bool in_range(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
    bool solid_id(int32_t id) const { return tile_set_.is_null() || tile_set_->is_tile_solid(id); }
    const std::vector<std::pair<int32_t, int32_t>> &sorted() const;
    void tighten();
};

template <class F> void TileMap::for_each_solid(int64_t x0, int64_t y0, int64_t x1, int64_t y1, F f) const {
    if (x1 < x0 || y1 < y0 || chunks_.empty()) return;
    int64_t cx0 = fdiv(x0), cy0 = fdiv(y0), cx1 = fdiv(x1), cy1 = fdiv(y1);
    auto visit = [&](int64_t cx, int64_t cy, const Chunk &c) {
        int64_t lx0 = std::max(x0, cx * CHUNK), ly0 = std::max(y0, cy * CHUNK);
        int64_t lx1 = std::min(x1, cx * CHUNK + CHUNK - 1), ly1 = std::min(y1, cy * CHUNK + CHUNK - 1);
        for (int64_t y = ly0; y <= ly1; ++y)
            for (int64_t x = lx0; x <= lx1; ++x) {
                int32_t id = c.ids[(y - cy * CHUNK) * CHUNK + (x - cx * CHUNK)];
                if (id >= 0 && solid_id(id) && !f(x, y)) return false;
            }
        return true;
    };
    // A range wider than the stored chunks walks the chunks instead, so huge ranges stay cheap.
    double span = double(cx1 - cx0 + 1) * double(cy1 - cy0 + 1);
    if (span > double(chunks_.size())) {
        std::vector<std::pair<int64_t, int64_t>> hit; // in row order, for a stable visiting order
        for (auto &kv : chunks_) {
            int64_t cx = int32_t(uint32_t(kv.first)), cy = int32_t(uint32_t(kv.first >> 32));
            if (cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1) hit.emplace_back(cy, cx);
        }
        std::sort(hit.begin(), hit.end());
        for (auto &h : hit)
            if (!visit(h.second, h.first, chunks_.at(key(h.second, h.first)))) return;
        return;
    }
    for (int64_t cy = cy0; cy <= cy1; ++cy)
        for (int64_t cx = cx0; cx <= cx1; ++cx) {
            const Chunk *c = chunk_at(cx, cy);
            if (c && !visit(cx, cy, *c)) return;
        }
}

} // namespace eng
