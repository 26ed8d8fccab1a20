/*
 * Does the arithmetic behind 2D and 3D vectors, rectangles, colour packing and 2D affine
 * transforms. A Transform2D keeps the images of the x and y axes in elements[0] and elements[1]
 * and the translation in elements[2]; basis_xform applies the first two and xform adds the third,
 * and composition and inversion are built on these. Angles are in radians.
 */
#include <algorithm>
#include <cmath>

#include "Color.hpp"
#include "Rect2.hpp"
#include "Transform2D.hpp"
#include "Vector2.hpp"
#include "Vector3.hpp"

namespace godot {

real_t Vector2::length() const { return std::sqrt(x * x + y * y); }
real_t Vector2::length_squared() const { return x * x + y * y; }
real_t Vector2::distance_to(const Vector2 &o) const { return (o - *this).length(); }
real_t Vector2::distance_squared_to(const Vector2 &o) const { return (o - *this).length_squared(); }
real_t Vector2::angle() const { return std::atan2(y, x); }
real_t Vector2::angle_to_point(const Vector2 &p) const { return (*this - p).angle(); }
Vector2 Vector2::normalized() const {
	real_t l = length();
	return l == 0 ? Vector2() : Vector2(x / l, y / l);
}
real_t Vector2::dot(const Vector2 &o) const { return x * o.x + y * o.y; }
Vector2 Vector2::abs() const { return Vector2(std::fabs(x), std::fabs(y)); }
Vector2 Vector2::floor() const { return Vector2(std::floor(x), std::floor(y)); }
Vector2 Vector2::rotated(real_t phi) const {
	real_t c = std::cos(phi), s = std::sin(phi);
	return Vector2(x * c - y * s, x * s + y * c);
}
Vector2::operator String() const { return "(" + String::num(x) + ", " + String::num(y) + ")"; }

real_t Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }
real_t Vector3::distance_to(const Vector3 &o) const { return (o - *this).length(); }

// The left and top edges count as inside, the right and bottom do not: a rect from 0 to 10 holds x
// = 0 but not x = 10.
bool Rect2::has_point(const Vector2 &p) const {
	return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
}
// The comparisons are strict, so rects that merely touch along an edge do not intersect.
bool Rect2::intersects(const Rect2 &o) const {
	return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
			position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
}
real_t Rect2::get_area() const { return size.x * size.y; }

uint32_t Color::to_argb32() const {
	auto channel = [](float c) -> uint32_t {
		// The fraction is cut, not rounded: 0.5 gives 127.5 and so 127.
		float v = c * 255.0f;
		if (!(v > 0)) return 0; // also NaN
		return v >= 255.0f ? 255u : uint32_t(v);
	};
	return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

Transform2D::Transform2D(real_t rot, const Vector2 &origin) {
	real_t c = std::cos(rot), s = std::sin(rot);
	elements[0] = Vector2(c, s);
	elements[1] = Vector2(-s, c);
	elements[2] = origin;
}
Transform2D::Transform2D(real_t xx, real_t xy, real_t yx, real_t yy, real_t ox, real_t oy) {
	elements[0] = Vector2(xx, xy);
	elements[1] = Vector2(yx, yy);
	elements[2] = Vector2(ox, oy);
}
Vector2 Transform2D::basis_xform(const Vector2 &v) const { return elements[0] * v.x + elements[1] * v.y; }
Vector2 Transform2D::xform(const Vector2 &v) const { return basis_xform(v) + elements[2]; }
// Multiplies by the transposed basis, which equals the inverse only when the axes are
// perpendicular unit vectors. With a scale of 2, (1, 0) maps to (2, 0) and comes back here as (4,
// 0); affine_inverse handles scale and skew.
Vector2 Transform2D::xform_inv(const Vector2 &v) const {
	Vector2 d = v - elements[2];
	return Vector2(elements[0].dot(d), elements[1].dot(d));
}
Transform2D Transform2D::affine_inverse() const {
	const Vector2 &a = elements[0], &b = elements[1];
	real_t det = a.x * b.y - a.y * b.x;
	// A singular basis has no inverse; the zero factor turns the whole result into zeros rather
	// than infinities.
	real_t idet = det != 0 ? 1 / det : 0;
	Transform2D r(b.y * idet, -a.y * idet, -b.x * idet, a.x * idet, 0, 0);
	// Needs the inverted basis already in r, since the new origin is the old one negated and
	// carried through it.
	r.elements[2] = r.basis_xform(-elements[2]);
	return r;
}
// The right-hand transform acts first: (A * B).xform(v) is A.xform(B.xform(v)), up to rounding.
Transform2D Transform2D::operator*(const Transform2D &o) const {
	Transform2D r;
	r.elements[0] = basis_xform(o.elements[0]);
	r.elements[1] = basis_xform(o.elements[1]);
	r.elements[2] = xform(o.elements[2]);
	return r;
}
bool Transform2D::operator==(const Transform2D &o) const {
	return elements[0] == o.elements[0] && elements[1] == o.elements[1] && elements[2] == o.elements[2];
}
bool Transform2D::operator!=(const Transform2D &o) const { return !(*this == o); }
Vector2 Transform2D::get_origin() const { return elements[2]; }
void Transform2D::set_origin(const Vector2 &o) { elements[2] = o; }
real_t Transform2D::get_rotation() const { return std::atan2(elements[0].y, elements[0].x); }
Vector2 Transform2D::get_scale() const {
	real_t det = elements[0].x * elements[1].y - elements[0].y * elements[1].x;
	// As the engine decomposes it: a mirrored basis puts the sign on y, with the rotation taken from x.
	return Vector2(elements[0].length(), det < 0 ? -elements[1].length() : elements[1].length());
}
// Scales the origin along with the axes, as if the scaling came after this transform.
Transform2D Transform2D::scaled(const Vector2 &s) const {
	Transform2D r = *this;
	for (Vector2 &e : r.elements) e *= s;
	return r;
}
Transform2D Transform2D::rotated(real_t phi) const { return Transform2D(phi, Vector2()) * *this; }

} // namespace godot
