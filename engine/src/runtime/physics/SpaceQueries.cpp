// The space's queries: the solid boxes around a moving body, and ray casts.

#include "runtime/Log.hpp"
#include "runtime/physics/MapView.hpp"
#include "runtime/physics/Space.hpp"
#include "runtime/physics/TileMap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

using phys::Box;
using phys::Vec;

namespace {

// Walks the cells a segment crosses, nearest first, up to `limit` (a fraction of the segment),
// and answers the first solid one it really meets in global space.
bool ray_through_map(const MapView &v, const Vec &from, const Vec &d, double limit, double &t_hit, Vec &normal,
                     int64_t &cell_x, int64_t &cell_y) {
    // The segment is moved into the map's cell units, where each cell is 1 by 1. The mapping is
    // affine, so a fraction t means the same point here as on the global segment, and `limit` and
    // `t_hit` can be compared with t0 and t1 directly.
    int64_t bx0, by0, bx1, by1;
    if (!v.map->loose_bounds(bx0, by0, bx1, by1)) return false;
    Vec p0 = phys::xform(v.inv, from.x, from.y), p1 = phys::xform(v.inv, from.x + d.x, from.y + d.y);
    Vec a(p0.x / v.cw, p0.y / v.ch), b(p1.x / v.cw, p1.y / v.ch);
    Vec dir = b - a;
    if (!a.finite() || !dir.finite()) return false;
    // Clip to the used cells so that a long ray costs no more than the map is wide.
    double t0 = 0, t1 = limit;
    const double lo[2] = {double(bx0), double(by0)}, hi[2] = {double(bx1) + 1, double(by1) + 1};
    const double o[2] = {a.x, a.y}, dd[2] = {dir.x, dir.y};
    // Each axis narrows [t0, t1] to the part inside the used cells. With used columns 0 to 9, a
    // start at x = -10 and dir.x = 40, ta is 0.25 and tb is 0.5. An axis the ray does not move
    // along cannot be divided by, so it only rejects a ray lying outside its strip.
    for (int k = 0; k < 2; ++k) {
        if (dd[k] == 0) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        double ta = (lo[k] - o[k]) / dd[k], tb = (hi[k] - o[k]) / dd[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1) return false;
    Vec start = a + dir * t0;
    int64_t ix = MapView::clamp_cell(std::floor(start.x)), iy = MapView::clamp_cell(std::floor(start.y));
    const double inf = std::numeric_limits<double>::infinity();
    int64_t sx = dir.x > 0 ? 1 : -1, sy = dir.y > 0 ? 1 : -1;
    // tmx and tmy are the fractions at which the ray leaves the present column and row; tdx and
    // tdy are the fractions per whole cell. From start.x = 1.25 with dir.x = 4 and t0 = 0, the
    // border at 2 comes at 0.1875 and the next one 0.25 later. An axis without movement gets
    // infinity and is never stepped.
    double tmx = dir.x != 0 ? t0 + (double(ix + (dir.x > 0 ? 1 : 0)) - start.x) / dir.x : inf;
    double tmy = dir.y != 0 ? t0 + (double(iy + (dir.y > 0 ? 1 : 0)) - start.y) / dir.y : inf;
    double tdx = dir.x != 0 ? 1 / std::fabs(dir.x) : inf, tdy = dir.y != 0 ? 1 / std::fabs(dir.y) : inf;
    // Two upper bounds on the number of steps: the extent of the used cells and the distance left
    // after clipping. The slack covers rounding and a start exactly on the far border: entering at
    // x = 10 leftwards begins in column 10, just outside, and steps into 9 at once.
    double span = double(bx1 - bx0) + double(by1 - by0) + 4;
    double along = std::ceil(std::fabs(dir.x) * (t1 - t0)) + std::ceil(std::fabs(dir.y) * (t1 - t0)) + 4;
    double steps = std::min(span, along);
    if (steps > 4 * double(v.map->used_count()) + 64) {
        // Mostly empty cells along the way (a sparse map): testing every used cell is cheaper.
        Vec e = a + dir * t1;
        int64_t x0 = MapView::clamp_cell(std::floor(std::min(start.x, e.x))), x1 = MapView::clamp_cell(std::floor(std::max(start.x, e.x)));
        int64_t y0 = MapView::clamp_cell(std::floor(std::min(start.y, e.y))), y1 = MapView::clamp_cell(std::floor(std::max(start.y, e.y)));
        bool found = false;
        // Cells come in storage order here, not along the ray, so every hit is compared and the
        // nearest kept. `found` is tested first because t_hit holds nothing meaningful until the
        // first hit.
        v.map->for_each_solid(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
            double t;
            Vec n;
            if (phys::segment_hits_box(from, d, v.cell_box(x, y), t, n) && t <= limit && (!found || t < t_hit)) {
                found = true;
                t_hit = t;
                normal = n;
                cell_x = x;
                cell_y = y;
            }
            return true;
        });
        return found;
    }
    for (int64_t i = 0; i <= int64_t(steps); ++i) {
        if (v.map->solid_at(ix, iy)) {
            double t;
            Vec n;
            // Crossing the cell in map space is not enough: the hit is confirmed against the
            // cell's global box, which also gives the normal. If that misses or lies beyond
            // `limit`, the walk goes on.
            if (phys::segment_hits_box(from, d, v.cell_box(ix, iy), t, n) && t <= limit) {
                t_hit = t;
                normal = n;
                cell_x = ix;
                cell_y = iy;
                return true;
            }
        }
        // Step over whichever border comes first; a tie steps in y. A border beyond t1 means the
        // rest of the segment lies outside the used cells or past the limit.
        if (tmx < tmy) {
            if (tmx > t1) break;
            ix += sx;
            tmx += tdx;
        } else {
            if (tmy > t1) break;
            iy += sy;
            tmy += tdy;
        }
    }
    return false;
}

} // namespace

// Results are appended, so a caller that reuses `out` must clear it first. An object yields one
// obstacle per shape reaching the region, all sharing its id and velocity.
void PhysicsSpace::gather_obstacles(const CollisionObject2D *mover, const Box &region, std::vector<Obstacle> &out) {
    // Must come before the grid is read, since the boxes and cells it uses are cached and may be
    // behind the objects' transforms.
    prepare_query();
    uint32_t lm = mover->layer(), mm = mover->mask();
    for_candidates(region, [&](int, Entry &e) {
        if (e.obj == mover || e.obj->is_area() || !layers_pair(lm, mm, e.obj->layer(), e.obj->mask())) return;
        Vec v = velocity_of(e);
        for (const ShapeBox &s : e.shapes)
            if (s.box.reaches(region)) out.push_back(Obstacle{s.box, 0, e.id, v});
    });
    // Maps are not in the grid, so each one is checked. Their cells are given zero velocity, and
    // unlike object shapes they carry the flags of faces shared with solid neighbours.
    for (const MapEntry &m : maps_) {
        if (!m.map->collides() || !layers_pair(lm, mm, m.map->layer(), m.map->mask())) continue;
        MapView view(m.map);
        int64_t x0, y0, x1, y1;
        if (!view.ok || !view.range(region, x0, y0, x1, y1)) continue;
        m.map->for_each_solid(x0, y0, x1, y1, [&](int64_t x, int64_t y) {
            out.push_back(Obstacle{view.cell_box(x, y), view.inner(x, y), m.id, Vec()});
            return true;
        });
    }
}

// Finds the nearest hit as a fraction of the segment, first among objects and then among tile
// maps, and returns an empty Dictionary when nothing is hit, the ray has no length or an end is
// not finite.
Dictionary PhysicsSpace::intersect_ray(const RayQuery &q) {
    Vec from(q.from), to(q.to);
    if (!from.finite() || !to.finite()) {
        Log::error("intersect_ray: the ray's ends must be finite.");
        return Dictionary();
    }
    Vec d = to - from;
    if (d.is_zero()) return Dictionary();
    prepare_query();

    // Kept between rays so that a warm ray allocates only its answer; a ray runs no script code.
    static std::vector<uint64_t> excluded;
    excluded.clear();
    for (int i = 0; i < q.exclude.size(); ++i) {
        const Variant &v = q.exclude[i];
        // Both forms end as the same 64-bit id. The signed integer a script holds converts back to
        // the unsigned id bit for bit, so a returned collider_id can be passed in directly.
        if (v.get_type() == Variant::OBJECT) excluded.push_back(v.object_id());
        else if (v.get_type() == Variant::INT) excluded.push_back(uint64_t(int64_t(v)));
    }
    auto is_excluded = [](uint64_t id) {
        return std::find(excluded.begin(), excluded.end(), id) != excluded.end();
    };

    // Hits on the segment have fractions from 0 to 1, so starting at 2 lets the first one win,
    // even one at the very end.
    double best = 2; // beyond the segment
    Vec normal;
    Object *collider = nullptr;
    int shape = 0;
    Variant metadata;
    if (q.bodies || q.areas) {
        // The ray may run left or up, so the ends are ordered per axis to make a proper box. It
        // only selects candidates; the exact test is made per shape.
        Box region{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
        for_candidates(region, [&](int, Entry &e) {
            // Only the target's layer is tested against the query mask; the target's own mask
            // plays no part.
            if ((e.obj->is_area() ? !q.areas : !q.bodies) || !(e.obj->layer() & q.mask) || is_excluded(e.id)) return;
            for (const ShapeBox &s : e.shapes) {
                double t;
                Vec n;
                if (phys::segment_hits_box(from, d, s.box, t, n) && t < best) {
                    best = t;
                    normal = n;
                    collider = e.obj;
                    shape = s.shape;
                    metadata = Variant();
                }
            }
        });
    }
    if (q.bodies) {
        for (const MapEntry &m : maps_) {
            if (!m.map->collides() || !(m.map->layer() & q.mask) || is_excluded(m.id)) continue;
            MapView view(m.map);
            if (!view.ok) continue;
            double t;
            Vec n;
            int64_t cx, cy;
            // Passing the best fraction so far ends the walk early when an object is already
            // nearer. The strict comparison leaves an object in place when a cell is hit at the
            // same distance.
            if (ray_through_map(view, from, d, std::min(best, 1.0), t, n, cx, cy) && t < best) {
                best = t;
                normal = n;
                collider = m.map;
                shape = 0;
                metadata = Vector2(real_t(cx), real_t(cy)); // the cell, as the engine's tile shapes carry it
            }
        }
    }
    if (!collider) return Dictionary();
    Dictionary r;
    // The fraction is turned back into a global point: from (0, 0) to (100, 0) with best = 0.25
    // gives (25, 0).
    r["position"] = (from + d * best).v2();
    r["normal"] = normal.v2();
    r["collider"] = from_object(collider);
    r["collider_id"] = Variant(collider->get_instance_id());
    r["rid"] = Variant(collider->get_instance_id()); // no RID type here: the id stands in, and exclude takes it
    r["shape"] = Variant(shape);
    r["metadata"] = metadata;
    return r;
}

} // namespace eng
