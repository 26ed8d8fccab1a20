#pragma once

#include <cstdint>

namespace godot {

struct Color {
	float r = 0, g = 0, b = 0, a = 1;

	Color() = default;                                                               // opaque black
	Color(float pr, float pg, float pb, float pa = 1) : r(pr), g(pg), b(pb), a(pa) {} // from channels

	bool operator==(const Color &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; } // exact equality
	bool operator!=(const Color &o) const { return !(*this == o); }                                // exact inequality
	uint32_t to_argb32() const;  // 0xAARRGGBB, each channel * 255 truncated and clamped to 0..255
};

} // namespace godot
