#pragma once
// Axis-aligned boxes in global space, in double precision: level coordinates reach several
// thousand units where float steps are too coarse for a safe contact margin.

#include <Transform2D.hpp>
#include <Vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {
namespace phys {

struct Vec {
    double x = 0, y = 0;
    Vec() = default;
    Vec(double px, double py) : x(px), y(py) {}
    explicit Vec(const godot::Vector2 &v) : x(v.x), y(v.y) {}
    godot::Vector2 v2() const { return godot::Vector2(godot::real_t(x), godot::real_t(y)); }
    Vec operator+(const Vec &o) const { return Vec(x + o.x, y + o.y); }
    Vec operator-(const Vec &o) const { return Vec(x - o.x, y - o.y); }
    Vec operator*(double s) const { return Vec(x * s, y * s); }
    Vec operator-() const { return Vec(-x, -y); }
    Vec &operator+=(const Vec &o) { return *this = *this + o; }
    double dot(const Vec &o) const { return x * o.x + y * o.y; }
    double length() const { return std::sqrt(x * x + y * y); }
    bool is_zero() const { return x == 0 && y == 0; }
    bool finite() const { return std::isfinite(x) && std::isfinite(y); }
    Vec slide(const Vec &n) const { return *this - n * dot(n); } // n is unit length
};

inline Vec xform(const godot::Transform2D &t, double x, double y) {
    return Vec(double(t.elements[0].x) * x + double(t.elements[1].x) * y + double(t.elements[2].x),
               double(t.elements[0].y) * x + double(t.elements[1].y) * y + double(t.elements[2].y));
}

// Sides of a box that touch another solid box of the same tile map: contacts through them are
// seams inside a wall, never real surfaces.
enum Side : uint8_t { SIDE_LEFT = 1, SIDE_RIGHT = 2, SIDE_TOP = 4, SIDE_BOTTOM = 8 };

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // The bounds of a transformed local rectangle: exact for scales, mirrors and quarter turns.
    static Box of_rect(const godot::Transform2D &t, double lx0, double ly0, double lx1, double ly1) {
        Box b{1e300, 1e300, -1e300, -1e300};
        const double xs[2] = {lx0, lx1}, ys[2] = {ly0, ly1};
        for (double px : xs)
            for (double py : ys) {
                Vec g = xform(t, px, py);
                // A corner of no real place makes a box of none: min and max would pass over it and
                // leave the empty box, which reads as finite.
                if (!std::isfinite(g.x) || !std::isfinite(g.y)) return Box{NAN, NAN, NAN, NAN};
                b.x0 = std::min(b.x0, g.x);
                b.y0 = std::min(b.y0, g.y);
                b.x1 = std::max(b.x1, g.x);
                b.y1 = std::max(b.y1, g.y);
            }
        return b;
    }

    bool finite() const { return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1); }
    Box moved(const Vec &d) const { return Box{x0 + d.x, y0 + d.y, x1 + d.x, y1 + d.y}; }
    Box grown(double m) const { return Box{x0 - m, y0 - m, x1 + m, y1 + m}; }
    Box merged(const Box &o) const {
        return Box{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    // Shared extent on each axis (negative when apart).
    double overlap_x(const Box &o) const { return std::min(x1, o.x1) - std::max(x0, o.x0); }
    double overlap_y(const Box &o) const { return std::min(y1, o.y1) - std::max(y0, o.y0); }
    // Overlapping by more than eps on both axes: touching boxes do not overlap.
    bool overlaps(const Box &o, double eps) const { return overlap_x(o) > eps && overlap_y(o) > eps; }
    // Overlapping or touching (for gathering candidates).
    bool reaches(const Box &o) const { return overlap_x(o) >= 0 && overlap_y(o) >= 0; }
    bool contains(const Vec &p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// Where a segment from `from` along `d` (t in 0..1) first meets a box. A start inside the box
// meets it at t = 0 with a zero normal.
inline bool segment_hits_box(const Vec &from, const Vec &d, const Box &b, double &t, Vec &normal) {
    if (b.contains(from)) {
        t = 0;
        normal = Vec();
        return true;
    }
    double t0 = 0, t1 = 1;
    Vec n;
    const double o[2] = {from.x, from.y}, dir[2] = {d.x, d.y}, lo[2] = {b.x0, b.y0}, hi[2] = {b.x1, b.y1};
    for (int a = 0; a < 2; ++a) {
        if (dir[a] == 0) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        double ta = (lo[a] - o[a]) / dir[a], tb = (hi[a] - o[a]) / dir[a];
        double sign = -1; // entering through the low face: the normal points to lower coordinates
        if (ta > tb) {
            std::swap(ta, tb);
            sign = 1;
        }
        if (ta > t0) {
            t0 = ta;
            n = a == 0 ? Vec(sign, 0) : Vec(0, sign);
        }
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    t = t0;
    normal = n;
    return true;
}

} // namespace phys
} // namespace eng
