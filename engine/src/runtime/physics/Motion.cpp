/*
 * Moves a set of boxes against solid obstacles in two independent parts. depenetrate pushes an
 * overlapping start out and records which obstacles pushed, and resting_on later tells whether
 * such an obstacle is still touched at a given offset. sweep finds the earliest time in a motion,
 * from 0 to 1, at which a box meets an obstacle face, and splits the motion there. sweep ignores
 * obstacles that are overlapped at the start, so depenetrate's offset has to be applied first for
 * them to count.
 */
#include "runtime/physics/Motion.hpp"

#include <cmath>
#include <limits>

namespace eng {
namespace phys {

namespace {

const double INF = std::numeric_limits<double>::infinity();

struct Push {
    Vec d;
    uint8_t side; // the obstacle face the box leaves through
};

// One axis of the sweep: when the box starts and stops overlapping the obstacle along it.
// False when the motion never brings them together on this axis.
bool axis_window(double m0, double m1, double b0, double b1, double v, double &enter, double &leave,
                 double &normal_sign) {
    // Negative when there is a gap between the two intervals; up to CONTACT_EPS it still counts as
    // apart.
    double overlap = std::min(m1, b1) - std::max(m0, b0);
    if (overlap > CONTACT_EPS) {
        enter = -INF;
        // With no speed on this axis the overlap never ends, so the other axis alone decides the
        // time of contact.
        leave = v > 0 ? (b1 - m0) / v : v < 0 ? (m1 - b0) / -v : INF;
        normal_sign = 0;
        return true;
    }
    if (v > 0 && m1 <= b0 + CONTACT_EPS) {
        // The clamp turns a penetration within CONTACT_EPS into contact at time 0 instead of a
        // negative time. With m = 0..10, b = 14..20 and v = 8, enter is 0.5 and leave is 2.5.
        enter = std::max(b0 - m1, 0.0) / v;
        leave = (b1 - m0) / v;
        normal_sign = -1;
        return true;
    }
    if (v < 0 && m0 >= b1 - CONTACT_EPS) {
        enter = std::max(m0 - b1, 0.0) / -v;
        leave = (m1 - b0) / -v;
        normal_sign = 1;
        return true;
    }
    // Apart and either still or moving away.
    return false;
}

} // namespace

Vec depenetrate(const std::vector<ShapeBox> &mover, const std::vector<Obstacle> &obstacles, double margin,
                std::vector<Pushed> &pushed) {
    Vec offset;
    // A push out of one obstacle can lead into another, so the overlaps are tested again at the
    // new offset. After four rounds the offset reached so far is returned, even if some overlap
    // remains.
    for (int iteration = 0; iteration < 4; ++iteration) {
        Vec push;
        bool any = false;
        for (const ShapeBox &s : mover) {
            Box m = s.box.moved(offset);
            for (const Obstacle &o : obstacles) {
                const Box &b = o.box;
                if (m.overlap_x(b) <= CONTACT_EPS || m.overlap_y(b) <= CONTACT_EPS) continue;
                // One candidate per face. With b at 10..20, m at 8..14 and margin 0.1, leaving
                // left takes -4.1 and leaving right takes +12.1, so left is the shorter.
                const Push ways[4] = {{Vec(b.x0 - m.x1 - margin, 0), SIDE_LEFT},
                                      {Vec(b.x1 - m.x0 + margin, 0), SIDE_RIGHT},
                                      {Vec(0, b.y0 - m.y1 - margin), SIDE_TOP},
                                      {Vec(0, b.y1 - m.y0 + margin), SIDE_BOTTOM}};
                const Push *best = nullptr, *best_any = nullptr;
                for (const Push &w : ways) {
                    double len = std::fabs(w.d.x) + std::fabs(w.d.y);
                    if (!best_any || len < std::fabs(best_any->d.x) + std::fabs(best_any->d.y)) best_any = &w;
                    if (!(o.inner & w.side) && (!best || len < std::fabs(best->d.x) + std::fabs(best->d.y))) best = &w;
                }
                const Push &p = best ? *best : *best_any; // buried in solid cells: the shortest way out
                bool known = false;
                for (const Pushed &q : pushed) known = known || q.obstacle == &o;
                // Each obstacle is recorded once, with the direction of its first push; later
                // rounds don't change that normal.
                if (!known) {
                    Vec n = p.d.x != 0 ? Vec(p.d.x > 0 ? 1 : -1, 0) : Vec(0, p.d.y > 0 ? 1 : -1);
                    pushed.push_back(Pushed{&o, n});
                }
                // The largest push per axis is kept, not the sum: two floor tiles side by side
                // that both ask for -3 must lift the body by 3, not 6.
                if (std::fabs(p.d.x) > std::fabs(push.x)) push.x = p.d.x;
                if (std::fabs(p.d.y) > std::fabs(push.y)) push.y = p.d.y;
                any = true;
            }
        }
        if (!any) break;
        offset += push;
    }
    return offset;
}

bool resting_on(const std::vector<ShapeBox> &mover, const Vec &offset, const Pushed &p, double margin) {
    const Box &b = p.obstacle->box;
    for (const ShapeBox &s : mover) {
        Box m = s.box.moved(offset);
        double gap, across;
        if (p.normal.y < 0) gap = b.y0 - m.y1, across = m.overlap_x(b);
        else if (p.normal.y > 0) gap = m.y0 - b.y1, across = m.overlap_x(b);
        else if (p.normal.x < 0) gap = b.x0 - m.x1, across = m.overlap_y(b);
        else gap = m.x0 - b.x1, across = m.overlap_y(b);
        // The slack of CONTACT_EPS on both ends absorbs rounding, since a pushed body ends about
        // one margin away. Without the across test, a body that slid past the edge would still
        // count as resting.
        if (across > CONTACT_EPS && gap >= -CONTACT_EPS && gap <= margin + 2 * CONTACT_EPS) return true;
    }
    return false;
}

bool sweep(const std::vector<ShapeBox> &mover, const Vec &offset, const Vec &motion,
           const std::vector<Obstacle> &obstacles, double margin, Contact &out) {
    double best_t = INF;
    Vec best_n;
    const Obstacle *hit = nullptr;
    for (const ShapeBox &s : mover) {
        Box m = s.box.moved(offset);
        for (const Obstacle &o : obstacles) {
            const Box &b = o.box;
            if (m.overlap_x(b) > CONTACT_EPS && m.overlap_y(b) > CONTACT_EPS) continue; // depenetration's case
            double ex, lx, sx, ey, ly, sy;
            if (!axis_window(m.x0, m.x1, b.x0, b.x1, motion.x, ex, lx, sx)) continue;
            if (!axis_window(m.y0, m.y1, b.y0, b.y1, motion.y, ey, ly, sy)) continue;
            double enter = std::max(ex, ey), leave = std::min(lx, ly);
            if (enter > 1 || leave - enter <= 1e-9) continue; // missed, or only grazing a corner
            // The later axis to close is the face met; at a corner the floor or ceiling wins.
            bool vertical = ey >= ex;
            Vec n = vertical ? Vec(0, sy) : Vec(sx, 0);
            uint8_t side = vertical ? (sy < 0 ? SIDE_TOP : SIDE_BOTTOM) : (sx < 0 ? SIDE_LEFT : SIDE_RIGHT);
            // The whole obstacle is passed over, so a body sliding along a row of tiles doesn't
            // catch on their shared faces.
            if (o.inner & side) continue; // a seam between solid cells
            if (enter < best_t || (enter == best_t && n.y != 0 && best_n.y == 0)) {
                best_t = enter;
                best_n = n;
                hit = &o;
            }
        }
    }
    if (!hit) return false;
    double approach = -motion.dot(best_n);
    // The margin is measured along the normal, then turned back into a time. With motion (0, 10),
    // contact at 0.5 and margin 1, stop is (5 - 1) / 10 = 0.4: travel is 4 and remainder 6. A gap
    // smaller than the margin gives no travel at all.
    double stop = approach > 0 ? std::max(0.0, best_t * approach - margin) / approach : 0;
    stop = std::min(stop, best_t);
    out.travel = motion * stop;
    out.remainder = motion - out.travel;
    out.normal = best_n;
    out.collider_velocity = hit->velocity;
    out.collider_id = hit->collider_id;
    return true;
}

} // namespace phys
} // namespace eng
