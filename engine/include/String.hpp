#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "Defs.hpp"

namespace godot {

class PoolStringArray;

// An owned, NUL-terminated byte copy of a String.
class CharString {
	std::string _s;

public:
	CharString() = default;
	explicit CharString(std::string s) : _s(std::move(s)) {}
	const char *get_data() const { return _s.c_str(); } // NUL-terminated bytes
	int length() const { return int(_s.size()); }      // byte count without the NUL
};

// UTF-8 text. Indices and lengths count bytes, not code points, and case
// mapping only touches ASCII letters: the game's text keys are ASCII.
class String {
	std::string _s;

public:
	String() = default;                    // empty
	String(const char *s);                 // copies up to the NUL; nullptr gives ""
	String(const std::string &s);          // copies the bytes
	String(const char *s, int len);        // copies len bytes; len < 0 reads to the NUL

	int length() const;                    // byte count
	bool empty() const;                    // true when length() == 0

	String operator+(const String &o) const;   // concatenation
	String operator+(const char *o) const;     // concatenation
	String &operator+=(const String &o);       // appends
	String &operator+=(const char *o);         // appends
	bool operator==(const String &o) const;    // byte equality
	bool operator==(const char *o) const;      // byte equality
	bool operator!=(const String &o) const;    // byte inequality
	bool operator!=(const char *o) const;      // byte inequality
	bool operator<(const String &o) const;     // byte-wise lexicographic order
	bool operator<(const char *o) const;       // byte-wise lexicographic order
	char operator[](int i) const;              // byte at i; '\0' when out of range

	String substr(int from, int len = -1) const;          // len -1 = to the end; clamped; "" when out of range
	int find(const String &what, int from = 0) const;     // first index >= from, or -1 (also for "" or from < 0)
	bool begins_with(const String &s) const;              // prefix test
	bool ends_with(const String &s) const;                // suffix test
	String to_upper() const;                              // ASCII upper-case
	String to_lower() const;                              // ASCII lower-case
	String capitalize() const;                            // "someName_here" -> "Some Name Here"
	int64_t to_int() const;                               // digits only, stops at '.', '-' before digits flips sign, clamped
	double to_float() const;                              // leading decimal number (sign, fraction, exponent); 0 when none
	PoolStringArray split(const String &delim, bool allow_empty = true) const; // substrings between delimiters
	String strip_edges() const;                           // drops bytes <= ' ' at both ends
	String replace(const String &what, const String &with) const; // every non-overlapping occurrence

	static String num(double n, int decimals = -1);       // "%lf" (or decimals places) with trailing zeros and '.' cut
	static String num_int64(int64_t n);                   // decimal
	static String num_real(double n);                     // same as num(n)

	CharString utf8() const;                              // the bytes
	CharString ascii() const;                             // the bytes (no transcoding)
	const std::string &std_str() const { return _s; }     // the underlying bytes
	uint32_t hash() const;                                // djb2 over the bytes
};

String operator+(const char *a, const String &b); // concatenation

} // namespace godot

namespace std {
template <>
struct hash<godot::String> {
	size_t operator()(const godot::String &s) const noexcept { return s.hash(); }
};
} // namespace std
