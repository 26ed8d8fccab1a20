#pragma once

#include "Vector2.hpp"

namespace godot {

// Columns: elements[0] is the x axis, elements[1] the y axis, elements[2] the origin.
struct Transform2D {
	Vector2 elements[3] = {Vector2(1, 0), Vector2(0, 1), Vector2(0, 0)};

	Transform2D() = default;                                    // identity
	Transform2D(real_t rot, const Vector2 &origin);             // rotation by rot radians, then translation
	Transform2D(real_t xx, real_t xy, real_t yx, real_t yy, real_t ox, real_t oy); // x axis, y axis, origin

	Vector2 xform(const Vector2 &v) const;          // basis_xform(v) + origin
	Vector2 basis_xform(const Vector2 &v) const;    // x * v.x + y * v.y
	Vector2 xform_inv(const Vector2 &v) const;      // transposed basis applied to v - origin: the inverse for rotation + translation
	Transform2D affine_inverse() const;             // full inverse; a singular basis gives a zero basis
	Transform2D operator*(const Transform2D &o) const; // this * o: applies o first
	bool operator==(const Transform2D &o) const;    // exact equality
	bool operator!=(const Transform2D &o) const;    // exact inequality

	Vector2 get_origin() const;                     // elements[2]
	void set_origin(const Vector2 &o);              // elements[2] = o
	real_t get_rotation() const;                    // atan2(elements[0].y, elements[0].x)
	Vector2 get_scale() const;                      // axis lengths; y negative when the basis determinant < 0
	Transform2D scaled(const Vector2 &s) const;     // scaled in the parent frame (origin too)
	Transform2D rotated(real_t phi) const;          // rotated in the parent frame (origin too)
};

} // namespace godot
