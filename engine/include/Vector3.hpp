/*
 * Provides a three-component value type with inline arithmetic. Binary operators return new
 * vectors, and the compound forms assign those results back, so each formula is written once.
 */
#pragma once

#include "Defs.hpp"

namespace godot {

struct Vector3 {
	real_t x = 0, y = 0, z = 0;

	Vector3() = default;                                                    // (0, 0, 0)
	Vector3(real_t px, real_t py, real_t pz) : x(px), y(py), z(pz) {}       // (px, py, pz)

	Vector3 operator+(const Vector3 &o) const { return Vector3(x + o.x, y + o.y, z + o.z); } // component-wise
	Vector3 operator-(const Vector3 &o) const { return Vector3(x - o.x, y - o.y, z - o.z); } // component-wise
	// Neither a dot nor a cross product: (1, 2, 3) * (4, 5, 6) gives (4, 10, 18).
	Vector3 operator*(const Vector3 &o) const { return Vector3(x * o.x, y * o.y, z * o.z); } // component-wise
	// Divisors aren't checked, so with IEEE floats a zero component yields infinity or NaN.
	Vector3 operator/(const Vector3 &o) const { return Vector3(x / o.x, y / o.y, z / o.z); } // component-wise
	Vector3 operator*(real_t s) const { return Vector3(x * s, y * s, z * s); }               // scaling
	Vector3 operator/(real_t s) const { return Vector3(x / s, y / s, z / s); }               // scaling
	Vector3 &operator+=(const Vector3 &o) { return *this = *this + o; }                      // component-wise
	Vector3 &operator-=(const Vector3 &o) { return *this = *this - o; }                      // component-wise
	// Compound scaling takes only a scalar; multiplying by another vector needs the binary
	// operator.
	Vector3 &operator*=(real_t s) { return *this = *this * s; }                              // scaling
	Vector3 &operator/=(real_t s) { return *this = *this / s; }                              // scaling
	Vector3 operator-() const { return Vector3(-x, -y, -z); }                                // negation
	// No tolerance is applied, so results that differ by rounding compare unequal, and a NaN
	// component makes a vector unequal even to itself.
	bool operator==(const Vector3 &o) const { return x == o.x && y == o.y && z == o.z; }     // exact equality
	bool operator!=(const Vector3 &o) const { return !(*this == o); }                        // exact inequality

	real_t length() const;                         // Euclidean length
	real_t distance_to(const Vector3 &o) const;    // length of o - this
};

} // namespace godot
