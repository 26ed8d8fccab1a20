#pragma once
// Box motion against a set of solid boxes: pushing a start that overlaps out, and sweeping a
// motion to the first contact, stopping a safe margin short of it.

#include "runtime/physics/CollisionObject.hpp"
#include "runtime/physics/Space.hpp"

#include <vector>

namespace eng {
namespace phys {

// Penetration below this counts as touching: a body the game snapped onto a floor, or float
// rounding after a move, must neither stick nor catch on the seams between tiles.
constexpr double CONTACT_EPS = 1e-3;

struct Contact {
    Vec travel, remainder, normal, collider_velocity;
    uint64_t collider_id = 0;
};

// An obstacle the start overlapped, and the way the body was pushed out of it.
struct Pushed {
    const Obstacle *obstacle;
    Vec normal;
};

// The offset that moves the boxes out of every obstacle they overlap, ending `margin` away; the
// push out of a tile never leaves through a face it shares with another solid cell.
Vec depenetrate(const std::vector<ShapeBox> &mover, const std::vector<Obstacle> &obstacles, double margin,
                std::vector<Pushed> &pushed);

// Whether the boxes (displaced by `offset`) still rest against the obstacle on the side the
// normal points to, no farther than the margin: what the body was pushed out of and did not
// leave is a contact of the move.
bool resting_on(const std::vector<ShapeBox> &mover, const Vec &offset, const Pushed &p, double margin);

// The first contact of the boxes (displaced by `offset`) moving by `motion`; false when the
// whole motion is free.
bool sweep(const std::vector<ShapeBox> &mover, const Vec &offset, const Vec &motion,
           const std::vector<Obstacle> &obstacles, double margin, Contact &out);

} // namespace phys
} // namespace eng
