#pragma once
// A tile map seen from global space for one query: its global transform, the cells under a
// global box, a cell's global box, and which of a cell's global faces are seams inside a wall.

#include "runtime/physics/Box.hpp"
#include "runtime/physics/TileMap.hpp"

#include <climits>
#include <cmath>

namespace eng {

struct MapView {
    const TileMap *map;
    Transform2D xf, inv;
    double cw = 1, ch = 1;
    bool ok = false;
    int nx[4] = {0, 0, 0, 0}, ny[4] = {0, 0, 0, 0}; // the cell across each global side

    explicit MapView(const TileMap *m) : map(m) {
        xf = m->get_global_transform();
        Vector2 cs = m->get_cell_size();
        cw = cs.x;
        ch = cs.y;
        double det = double(xf.elements[0].x) * xf.elements[1].y - double(xf.elements[0].y) * xf.elements[1].x;
        if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(xf.elements[2].x) ||
            !std::isfinite(xf.elements[2].y))
            return; // a collapsed or broken map collides with nothing
        inv = xf.affine_inverse();
        ok = true;
        // Global sides in Side order: left, right, top, bottom.
        const Vector2 dirs[4] = {Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1)};
        for (int i = 0; i < 4; ++i) {
            Vector2 l = inv.basis_xform(dirs[i]);
            if (std::fabs(l.x) >= std::fabs(l.y)) nx[i] = l.x > 0 ? 1 : -1;
            else ny[i] = l.y > 0 ? 1 : -1;
        }
    }

    // The cells a global box reaches, clamped to the cell coordinate range.
    bool range(const phys::Box &g, int64_t &x0, int64_t &y0, int64_t &x1, int64_t &y1) const {
        phys::Box l = phys::Box::of_rect(inv, g.x0, g.y0, g.x1, g.y1);
        if (!l.finite()) return false;
        x0 = clamp_cell(std::floor(l.x0 / cw));
        y0 = clamp_cell(std::floor(l.y0 / ch));
        x1 = clamp_cell(std::floor(l.x1 / cw));
        y1 = clamp_cell(std::floor(l.y1 / ch));
        return true;
    }

    phys::Box cell_box(int64_t x, int64_t y) const {
        return phys::Box::of_rect(xf, double(x) * cw, double(y) * ch, double(x + 1) * cw, double(y + 1) * ch);
    }

    uint8_t inner(int64_t x, int64_t y) const {
        uint8_t f = 0;
        for (int i = 0; i < 4; ++i)
            if (map->solid_at(x + nx[i], y + ny[i])) f |= uint8_t(1u << i);
        return f;
    }

    static int64_t clamp_cell(double v) {
        if (v < double(INT32_MIN)) return INT32_MIN;
        if (v > double(INT32_MAX)) return INT32_MAX;
        return int64_t(v);
    }
};

} // namespace eng
