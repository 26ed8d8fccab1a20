#pragma once

#include <cmath>

#include "Defs.hpp"
#include "String.hpp"

namespace godot {

struct Vector2 {
	real_t x = 0, y = 0;

	Vector2() = default;                                   // (0, 0)
	Vector2(real_t px, real_t py) : x(px), y(py) {}        // (px, py)

	Vector2 operator+(const Vector2 &o) const { return Vector2(x + o.x, y + o.y); }  // component-wise
	Vector2 operator-(const Vector2 &o) const { return Vector2(x - o.x, y - o.y); }  // component-wise
	Vector2 operator*(const Vector2 &o) const { return Vector2(x * o.x, y * o.y); }  // component-wise
	Vector2 operator/(const Vector2 &o) const { return Vector2(x / o.x, y / o.y); }  // component-wise
	Vector2 operator+(real_t s) const { return Vector2(x + s, y + s); }              // to both components
	Vector2 operator-(real_t s) const { return Vector2(x - s, y - s); }              // to both components
	Vector2 operator*(real_t s) const { return Vector2(x * s, y * s); }              // to both components
	Vector2 operator/(real_t s) const { return Vector2(x / s, y / s); }              // to both components
	Vector2 &operator+=(const Vector2 &o) { return *this = *this + o; }             // component-wise
	Vector2 &operator-=(const Vector2 &o) { return *this = *this - o; }             // component-wise
	Vector2 &operator*=(const Vector2 &o) { return *this = *this * o; }             // component-wise
	Vector2 &operator/=(const Vector2 &o) { return *this = *this / o; }             // component-wise
	Vector2 &operator+=(real_t s) { return *this = *this + s; }                     // to both components
	Vector2 &operator-=(real_t s) { return *this = *this - s; }                     // to both components
	Vector2 &operator*=(real_t s) { return *this = *this * s; }                     // to both components
	Vector2 &operator/=(real_t s) { return *this = *this / s; }                     // to both components
	Vector2 operator-() const { return Vector2(-x, -y); }                           // negation
	bool operator==(const Vector2 &o) const { return x == o.x && y == o.y; }        // exact equality
	bool operator!=(const Vector2 &o) const { return !(*this == o); }               // exact inequality

	real_t length() const;                            // Euclidean length
	real_t length_squared() const;                    // x*x + y*y
	real_t distance_to(const Vector2 &o) const;       // length of o - this
	real_t distance_squared_to(const Vector2 &o) const; // squared length of o - this
	real_t angle() const;                             // atan2(y, x)
	real_t angle_to_point(const Vector2 &p) const;    // angle of the line from p to this: (this - p).angle()
	Vector2 normalized() const;                       // unit length; (0, 0) stays (0, 0)
	real_t dot(const Vector2 &o) const;               // dot product
	Vector2 abs() const;                              // component-wise absolute value
	Vector2 floor() const;                            // component-wise floor
	Vector2 rotated(real_t phi) const;                // rotated by phi radians (counter-clockwise with y up)
	operator String() const;                          // "(x, y)"
};

} // namespace godot
