#pragma once

#include "Vector2.hpp"

namespace godot {

struct Rect2 {
	Vector2 position, size;

	Rect2() = default;                                                        // all zero
	Rect2(real_t x, real_t y, real_t w, real_t h) : position(x, y), size(w, h) {} // from components
	Rect2(const Vector2 &pos, const Vector2 &sz) : position(pos), size(sz) {} // from corner and size

	bool has_point(const Vector2 &p) const;     // half-open: the far edges are outside
	bool intersects(const Rect2 &o) const;      // overlapping area > 0 (touching edges do not count)
	real_t get_area() const;                    // size.x * size.y
	bool operator==(const Rect2 &o) const { return position == o.position && size == o.size; } // exact equality
	bool operator!=(const Rect2 &o) const { return !(*this == o); }                            // exact inequality
};

} // namespace godot
