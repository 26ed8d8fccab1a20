/*
 * Keeps the list of tile ids that do not collide, and stores a map's tile ids in sparse chunks
 * that exist only while they hold a used cell. Edits go through set_cell or clear, which update
 * the counts and bounds at once and mark the flat chunk index and the sorted cell list as stale.
 * Readers rebuild those caches when they next need them, so a change to the chunks must also reset
 * the matching flags. Bounds only grow as cells are added and are made exact when the used
 * rectangle is asked for.
 */
#include "runtime/physics/TileMap.hpp"

#include "runtime/Log.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace eng {

// ---- TileSet ----

bool TileSet::is_tile_solid(int64_t id) const { return !std::binary_search(non_solid_.begin(), non_solid_.end(), id); }

// The one search serves both cases: it finds the entry to erase or the place to insert. Making 3
// non-solid in {2, 5} inserts it before the 5, which keeps the order the binary search in
// is_tile_solid relies on.
void TileSet::set_tile_solid(int64_t id, bool solid) {
    auto it = std::lower_bound(non_solid_.begin(), non_solid_.end(), id);
    bool listed = it != non_solid_.end() && *it == id;
    if (solid && listed) non_solid_.erase(it);
    if (!solid && !listed) non_solid_.insert(it, id);
}

Array TileSet::get_non_solid_tiles() const {
    Array a;
    for (int64_t id : non_solid_) a.append(Variant(id));
    return a;
}

// The input may be unordered and hold repeats: [5, 2, 5] is stored as {2, 5}. Repeats must go
// because set_tile_solid erases a single entry, and a second copy would keep the tile non-solid.
void TileSet::set_non_solid_tiles(const Array &ids) {
    non_solid_.clear();
    for (int i = 0; i < ids.size(); ++i) non_solid_.push_back(int64_t(ids[i]));
    std::sort(non_solid_.begin(), non_solid_.end());
    non_solid_.erase(std::unique(non_solid_.begin(), non_solid_.end()), non_solid_.end());
}

// ---- TileMap ----

TileMap::Chunk::Chunk() { std::fill(std::begin(ids), std::end(ids), -1); }

// The size is a divisor in world_to_map and in ray casts, so zero, negative and non-finite values
// are refused and the old size stays.
void TileMap::set_cell_size(const Vector2 &size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0 || size.y <= 0) {
        Log::error("TileMap::set_cell_size: the size must be finite and positive.");
        return;
    }
    cell_size_ = size;
}

// The valid flag is set before the early returns, so an empty or too widely spread map is not
// measured again at every lookup; chunk_at then uses the hash until a chunk comes or goes.
void TileMap::build_flat() const {
    flat_valid_ = true;
    flat_used_ = false;
    flat_.clear();
    if (chunks_.empty()) return;
    int64_t cx0 = INT64_MAX, cy0 = INT64_MAX, cx1 = INT64_MIN, cy1 = INT64_MIN;
    for (auto &kv : chunks_) {
        // Undoes key(): the low half is the chunk column, the high half the row. Going through
        // int32_t restores the sign, so 0xFFFFFFFF becomes -1.
        int64_t cx = int32_t(uint32_t(kv.first)), cy = int32_t(uint32_t(kv.first >> 32));
        cx0 = std::min(cx0, cx);
        cy0 = std::min(cy0, cy);
        cx1 = std::max(cx1, cx);
        cy1 = std::max(cy1, cy);
    }
    uint64_t w = uint64_t(cx1 - cx0 + 1), h = uint64_t(cy1 - cy0 + 1);
    // Two chunks at columns 0 and 9999 of one row would need 10000 entries, above the 4 * 2 + 4096
    // = 4104 allowed, so that map stays with the hash.
    if (double(w) * double(h) > 4.0 * double(chunks_.size()) + 4096) return;
    flat_.assign(w * h, nullptr);
    for (auto &kv : chunks_) {
        int64_t cx = int32_t(uint32_t(kv.first)), cy = int32_t(uint32_t(kv.first >> 32));
        // An unordered_map keeps its elements in place when it rehashes, so these pointers hold
        // until their chunk is erased. Gaps stay null and read as empty.
        flat_[uint64_t(cy - cy0) * w + uint64_t(cx - cx0)] = &kv.second;
    }
    flat_cx0_ = cx0;
    flat_cy0_ = cy0;
    flat_w_ = w;
    flat_h_ = h;
    flat_used_ = true;
}

namespace {
bool cell_of(const Vector2 &v, int64_t &x, int64_t &y) {
    // The limit keeps the result inside the 32-bit range that in_range accepts. Rounding is by
    // floor, so -0.5 falls in cell -1 and not in 0.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || std::fabs(v.x) > 2e9 || std::fabs(v.y) > 2e9) return false;
    x = int64_t(std::floor(v.x));
    y = int64_t(std::floor(v.y));
    return true;
}
} // namespace

int64_t TileMap::get_cellv(const Vector2 &pos) const {
    int64_t x, y;
    return cell_of(pos, x, y) ? get_cell(x, y) : INVALID_CELL;
}

void TileMap::set_cell(int64_t x, int64_t y, int64_t id, bool, bool, bool) {
    if (!in_range(x) || !in_range(y)) {
        Log::error("TileMap::set_cell: the cell coordinates are out of range.");
        return;
    }
    if (id < INVALID_CELL || id > INT32_MAX) {
        Log::error("TileMap::set_cell: invalid tile id " + std::to_string(id) + ".");
        return;
    }
    uint64_t k = key(fdiv(x), fdiv(y));
    auto it = chunks_.find(k);
    if (it == chunks_.end()) {
        // Erasing where no chunk is stored changes nothing, and must not create an empty chunk.
        if (id == INVALID_CELL) return;
        it = chunks_.emplace(k, Chunk()).first;
        flat_valid_ = false;
    }
    Chunk &c = it->second;
    // The index is row-major within the chunk. Cell (-1, 17) is in chunk (-1, 1) at local (15, 1),
    // which is index 1 * 16 + 15 = 31.
    int32_t &slot = c.ids[(y - fdiv(y) * CHUNK) * CHUNK + (x - fdiv(x) * CHUNK)];
    if (slot == int32_t(id)) return;
    sorted_valid_ = false;
    if (id == INVALID_CELL) {
        slot = -1;
        --used_;
        // The erased cell may have been on the edge. Finding the new edge needs a scan, so the
        // bounds stay too large until tighten() runs.
        tight_ = false;
        // Erasing the chunk ends the life of `c` and `slot` and leaves a dangling pointer in the
        // flat index, so that index must be invalidated here.
        if (--c.used == 0) {
            chunks_.erase(it);
            flat_valid_ = false;
        }
        return;
    }
    if (slot < 0) {
        ++c.used;
        ++used_;
        // The empty bounds 0 to -1 cannot simply be grown: adding x = 5 would give 0 to 5. When
        // the map was emptied by erasing, the old bounds are still there, not tight, and growing
        // them still covers the cell.
        if (used_ == 1 && tight_) {
            bx0_ = bx1_ = x;
            by0_ = by1_ = y;
        } else {
            bx0_ = std::min(bx0_, x);
            by0_ = std::min(by0_, y);
            bx1_ = std::max(bx1_, x);
            by1_ = std::max(by1_, y);
        }
    }
    slot = int32_t(id);
}

void TileMap::set_cellv(const Vector2 &pos, int64_t id, bool fx, bool fy, bool tr) {
    int64_t x, y;
    if (!cell_of(pos, x, y)) {
        Log::error("TileMap::set_cellv: the position is not a valid cell.");
        return;
    }
    set_cell(x, y, id, fx, fy, tr);
}

// The flat index points into the chunks just destroyed, so it is invalidated too. An empty map has
// exact bounds and a valid, empty sorted list; cell size, tile set and collision settings are
// kept.
void TileMap::clear() {
    chunks_.clear();
    flat_valid_ = false;
    used_ = 0;
    tight_ = true;
    bx0_ = by0_ = 0;
    bx1_ = by1_ = -1;
    sorted_.clear();
    sorted_valid_ = true;
}

const std::vector<std::pair<int32_t, int32_t>> &TileMap::sorted() const {
    if (sorted_valid_) return sorted_;
    sorted_.clear();
    sorted_.reserve(used_);
    for (auto &kv : chunks_) {
        int64_t cx = int32_t(uint32_t(kv.first)), cy = int32_t(uint32_t(kv.first >> 32));
        // Reverses the index of set_cell: index 31 in chunk (-1, 1) gives y = 16 + 1 = 17 and x =
        // -16 + 15 = -1. Pairs hold y first so that the plain sort below orders by row.
        for (int64_t i = 0; i < CHUNK * CHUNK; ++i)
            if (kv.second.ids[i] >= 0)
                sorted_.emplace_back(int32_t(cy * CHUNK + i / CHUNK), int32_t(cx * CHUNK + i % CHUNK));
    }
    std::sort(sorted_.begin(), sorted_.end());
    sorted_valid_ = true;
    return sorted_;
}

Array TileMap::get_used_cells() const {
    Array a;
    for (auto &c : sorted()) a.append(Vector2(real_t(c.second), real_t(c.first)));
    return a;
}

Array TileMap::get_used_cells_by_id(int64_t id) const {
    Array a;
    // The list holds positions only, so the id is read from the chunks. Asking for INVALID_CELL
    // gives an empty array, as empty cells are not listed.
    for (auto &c : sorted())
        if (get_cell(c.second, c.first) == id) a.append(Vector2(real_t(c.second), real_t(c.first)));
    return a;
}

void TileMap::tighten() {
    if (tight_) return;
    const auto &s = sorted();
    tight_ = true;
    if (s.empty()) {
        bx0_ = by0_ = 0;
        bx1_ = by1_ = -1;
        return;
    }
    // Sorting by y puts the lowest and highest rows at the ends, but the columns need a full scan.
    by0_ = s.front().first;
    by1_ = s.back().first;
    bx0_ = bx1_ = s.front().second;
    for (auto &c : s) {
        bx0_ = std::min<int64_t>(bx0_, c.second);
        bx1_ = std::max<int64_t>(bx1_, c.second);
    }
}

Rect2 TileMap::get_used_rect() const {
    // The bounds are not mutable members, so the cast lets this const getter make them exact. They
    // are inclusive, hence the + 1 below: columns 2 to 5 are 4 wide.
    const_cast<TileMap *>(this)->tighten();
    if (used_ == 0) return Rect2();
    return Rect2(real_t(bx0_), real_t(by0_), real_t(bx1_ - bx0_ + 1), real_t(by1_ - by0_ + 1));
}

bool TileMap::loose_bounds(int64_t &x0, int64_t &y0, int64_t &x1, int64_t &y1) const {
    if (used_ == 0) return false;
    x0 = bx0_;
    y0 = by0_;
    x1 = bx1_;
    y1 = by1_;
    return true;
}

// With 64 by 64 cells, (-10, 70) gives (-1, 1). A non-finite position logs an error and returns
// (0, 0), which is also a real cell.
Vector2 TileMap::world_to_map(const Vector2 &local) const {
    Vector2 c = local / cell_size_;
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
        Log::error("TileMap::world_to_map: the position is not finite.");
        return Vector2();
    }
    return c.floor();
}

// Gives the cell's lowest corner, not its centre; the flag is accepted but has no effect.
Vector2 TileMap::map_to_world(const Vector2 &cell, bool) const { return cell * cell_size_; }

void TileSet::_bind_methods() {
    bind_method<TileSet>("is_tile_solid", &TileSet::is_tile_solid);
    bind_method<TileSet>("set_tile_solid", &TileSet::set_tile_solid);
    bind_method<TileSet>("get_non_solid_tiles", &TileSet::get_non_solid_tiles);
    bind_method<TileSet>("set_non_solid_tiles", &TileSet::set_non_solid_tiles);
    bind_property("TileSet", "non_solid_tiles", "set_non_solid_tiles", "get_non_solid_tiles");
}

void TileMap::_bind_methods() {
    const char *C = "TileMap";
    // Default for the trailing flags, so that callers may leave them out.
    const Variant no(false);
    bind_method<TileMap>("get_cell_size", &TileMap::get_cell_size);
    bind_method<TileMap>("set_cell_size", &TileMap::set_cell_size);
    bind_method<TileMap>("get_tileset", &TileMap::get_tileset);
    bind_method<TileMap>("set_tileset", &TileMap::set_tileset);
    bind_method<TileMap>("get_cell", &TileMap::get_cell);
    bind_method<TileMap>("get_cellv", &TileMap::get_cellv);
    bind_method<TileMap>("set_cell", &TileMap::set_cell, {no, no, no});
    bind_method<TileMap>("set_cellv", &TileMap::set_cellv, {no, no, no});
    bind_method<TileMap>("clear", &TileMap::clear);
    bind_method<TileMap>("get_used_cells", &TileMap::get_used_cells);
    bind_method<TileMap>("get_used_cells_by_id", &TileMap::get_used_cells_by_id);
    bind_method<TileMap>("get_used_rect", &TileMap::get_used_rect);
    bind_method<TileMap>("world_to_map", &TileMap::world_to_map);
    bind_method<TileMap>("map_to_world", &TileMap::map_to_world, {no});
    bind_method<TileMap>("get_collision_layer", &TileMap::get_collision_layer);
    bind_method<TileMap>("set_collision_layer", &TileMap::set_collision_layer);
    bind_method<TileMap>("get_collision_mask", &TileMap::get_collision_mask);
    bind_method<TileMap>("set_collision_mask", &TileMap::set_collision_mask);
    bind_method<TileMap>("is_collision_enabled", &TileMap::is_collision_enabled);
    bind_method<TileMap>("set_collision_enabled", &TileMap::set_collision_enabled);
    bind_property(C, "cell_size", "set_cell_size", "get_cell_size");
    bind_property(C, "tile_set", "set_tileset", "get_tileset");
    bind_property(C, "collision_layer", "set_collision_layer", "get_collision_layer");
    bind_property(C, "collision_mask", "set_collision_mask", "get_collision_mask");
    bind_property(C, "collision_enabled", "set_collision_enabled", "is_collision_enabled");
}

} // namespace eng
