/*
 * Wraps a std::string as a byte string with bounds-checked access, searching, case changes and
 * conversion to and from numbers. Lengths and indexes count bytes, and case changes touch ASCII
 * letters only, so the bytes of other characters pass through unchanged. Lookups out of range give
 * an empty string, a NUL character or -1 rather than failing. Methods that transform text return a
 * new String, while operator+= edits in place.
 */
#include "String.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "PoolArrays.hpp"

namespace godot {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
char upper(char c) { return is_lower(c) ? char(c - 'a' + 'A') : c; }
char lower(char c) { return is_upper(c) ? char(c - 'A' + 'a') : c; }
} // namespace

String::String(const char *s) : _s(s ? s : "") {}
String::String(const std::string &s) : _s(s) {}
// A negative len means up to the terminating NUL; otherwise exactly len bytes are taken, embedded
// NULs included. A null s gives an empty string.
String::String(const char *s, int len) {
	if (!s) return;
	_s.assign(s, len < 0 ? std::strlen(s) : size_t(len));
}

int String::length() const { return int(_s.size()); }
bool String::empty() const { return _s.empty(); }

String String::operator+(const String &o) const { return String(_s + o._s); }
String String::operator+(const char *o) const { return *this + String(o); }
String &String::operator+=(const String &o) { _s += o._s; return *this; }
String &String::operator+=(const char *o) { return *this += String(o); }
bool String::operator==(const String &o) const { return _s == o._s; }
bool String::operator==(const char *o) const { return _s == (o ? o : ""); }
bool String::operator!=(const String &o) const { return !(*this == o); }
bool String::operator!=(const char *o) const { return !(*this == o); }
bool String::operator<(const String &o) const { return _s < o._s; }
bool String::operator<(const char *o) const { return _s < (o ? o : ""); }
char String::operator[](int i) const { return i >= 0 && i < length() ? _s[size_t(i)] : '\0'; }

String String::substr(int from, int len) const {
	if (from < 0 || from >= length()) return String();
	if (len < 0) len = length() - from;
	return String(_s.substr(size_t(from), size_t(len)));
}

// An empty needle is reported as not found, whereas std::string::find would give a match.
int String::find(const String &what, int from) const {
	if (what.empty() || from < 0 || from >= length()) return -1;
	size_t at = _s.find(what._s, size_t(from));
	return at == std::string::npos ? -1 : int(at);
}

bool String::begins_with(const String &s) const { return _s.compare(0, s._s.size(), s._s) == 0; }
bool String::ends_with(const String &s) const {
	return s._s.size() <= _s.size() && _s.compare(_s.size() - s._s.size(), s._s.size(), s._s) == 0;
}

String String::to_upper() const {
	std::string r = _s;
	for (char &c : r) c = upper(c);
	return String(r);
}

String String::to_lower() const {
	std::string r = _s;
	for (char &c : r) c = lower(c);
	return String(r);
}

String String::capitalize() const {
	// Word breaks: lower/digit -> Upper ("someName"), and the last capital of
	// an acronym that starts a word ("HTTPServer" -> "HTTP Server").
	std::string spaced;
	for (size_t i = 0; i < _s.size(); i++) {
		char c = _s[i];
		if (i > 0 && is_upper(c)) {
			char p = _s[i - 1];
			bool next_lower = i + 1 < _s.size() && is_lower(_s[i + 1]);
			if (is_lower(p) || is_digit(p) || (is_upper(p) && next_lower)) spaced += ' ';
		}
		// Capitals are lowered here and the second pass raises just the word starts: "HTTPServer"
		// ends as "Http Server" and "some_id2" as "Some Id2".
		spaced += c == '_' ? ' ' : lower(c);
	}
	std::string out;
	bool word_start = true;
	for (char c : spaced) {
		// Spaces and control characters only mark a break; the space is written when the next word
		// begins, so runs collapse and the ends stay bare.
		if (c == ' ' || (unsigned char)c < ' ') {
			word_start = true;
			continue;
		}
		if (word_start && !out.empty()) out += ' ';
		out += word_start ? upper(c) : c;
		word_start = false;
	}
	return String(out);
}

// Reads digits up to the first '.', skipping other characters: "1a2.9" gives 12. Each '-' before
// the first digit flips the sign, so "--5" is 5, and values too large stop at the int64_t limits.
int64_t String::to_int() const {
	const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + 1; // |INT64_MIN|
	uint64_t mag = 0;
	bool negative = false, seen_digit = false;
	for (char c : _s) {
		if (c == '.') break;
		if (is_digit(c)) {
			seen_digit = true;
			uint64_t d = uint64_t(c - '0');
			if (mag <= limit) mag = mag > (limit - d) / 10 ? limit + 1 : mag * 10 + d; // saturates past |INT64_MIN|
		} else if (c == '-' && !seen_digit) {
			negative = !negative;
		}
	}
	// A magnitude at the limit is handled apart, since 2^63 does not fit int64_t and could not be
	// cast and then negated.
	if (negative) return mag >= limit ? std::numeric_limits<int64_t>::min() : -int64_t(mag);
	return mag >= limit ? std::numeric_limits<int64_t>::max() : int64_t(mag);
}

double String::to_float() const {
	// A hand scan instead of strtod: strtod follows the C locale and accepts
	// hex, "inf" and "nan", none of which belong in game data.
	size_t i = 0, n = _s.size();
	while (i < n && (unsigned char)_s[i] <= ' ') i++;
	bool negative = false;
	if (i < n && (_s[i] == '+' || _s[i] == '-')) negative = _s[i++] == '-';
	size_t start = i;
	size_t int_digits = 0, frac_digits = 0;
	while (i < n && is_digit(_s[i])) i++, int_digits++;
	if (i < n && _s[i] == '.') {
		i++;
		while (i < n && is_digit(_s[i])) i++, frac_digits++;
	}
	if (int_digits + frac_digits == 0) return 0;
	// end moves past the exponent only if it has digits, so "2e" is read as 2.
	size_t mantissa_end = i, end = i;
	long exp = 0;
	if (i < n && (_s[i] == 'e' || _s[i] == 'E')) {
		size_t j = i + 1;
		bool exp_neg = false;
		if (j < n && (_s[j] == '+' || _s[j] == '-')) exp_neg = _s[j++] == '-';
		if (j < n && is_digit(_s[j])) {
			while (j < n && is_digit(_s[j])) {
				if (exp < 100000) exp = exp * 10 + (_s[j] - '0');
				j++;
			}
			if (exp_neg) exp = -exp;
			end = j;
		}
	}
	double value = 0;
	auto res = std::from_chars(_s.data() + start, _s.data() + end, value, std::chars_format::general);
	if (res.ec == std::errc::result_out_of_range) {
		// Overflow when the leading significant digit's power of ten is positive.
		long power = long(int_digits);
		// Finds the power of ten of the first non-zero digit. "1e400" gives 0 + 400, hence
		// infinity; "0.001e-400" gives -3 - 400, hence 0.
		for (size_t k = start; k < mantissa_end; k++) {
			if (_s[k] == '.') continue;
			power--;
			if (_s[k] != '0') break;
		}
		value = power + exp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
	} else if (res.ec != std::errc()) {
		value = 0;
	}
	return negative ? -value : value;
}

// Without allow_empty, "a,,b" gives a and b; with it an empty part stands between them, and a
// trailing delimiter adds an empty last part. An empty delimiter keeps the text whole.
PoolStringArray String::split(const String &delim, bool allow_empty) const {
	PoolStringArray out;
	auto add = [&](std::string part) {
		if (allow_empty || !part.empty()) out.append(String(part));
	};
	if (delim.empty()) {
		add(_s);
		return out;
	}
	size_t from = 0;
	for (;;) {
		size_t at = _s.find(delim._s, from);
		if (at == std::string::npos) break;
		add(_s.substr(from, at - from));
		from = at + delim._s.size();
	}
	add(_s.substr(from));
	return out;
}

String String::strip_edges() const {
	size_t b = 0, e = _s.size();
	while (b < e && (unsigned char)_s[b] <= ' ') b++;
	while (e > b && (unsigned char)_s[e - 1] <= ' ') e--;
	return String(_s.substr(b, e - b));
}

String String::replace(const String &what, const String &with) const {
	if (what.empty()) return *this;
	std::string out;
	size_t from = 0;
	for (;;) {
		size_t at = _s.find(what._s, from);
		if (at == std::string::npos) break;
		out.append(_s, from, at - from).append(with._s);
		// Resumes after the match in the source, so inserted text is not searched again: "aaa"
		// with "aa" replaced by "a" gives "aa".
		from = at + what._s.size();
	}
	out.append(_s, from, std::string::npos);
	return String(out);
}

String String::num(double n, int decimals) {
	if (std::isnan(n)) return String("nan");
	if (std::isinf(n)) return String(n < 0 ? "-inf" : "inf");
	if (decimals > 100) decimals = 100;
	char buf[512]; // 309 integer digits + sign + '.' + 100 decimals at most
	if (decimals < 0)
		std::snprintf(buf, sizeof(buf), "%lf", n);
	else
		std::snprintf(buf, sizeof(buf), "%.*lf", decimals, n);
	std::string s(buf);
	// Only a fraction may lose zeros: 1.5 is printed as "1.500000" and becomes "1.5", 2 becomes
	// "2", while 100 with no decimals has no '.' and keeps its zeros.
	if (s.find('.') != std::string::npos) {
		while (s.back() == '0') s.pop_back();
		if (s.back() == '.') s.pop_back();
	}
	return String(s);
}

String String::num_int64(int64_t n) { return String(std::to_string(n)); }
String String::num_real(double n) { return num(n); }

CharString String::utf8() const { return CharString(_s); }
CharString String::ascii() const { return CharString(_s); }

uint32_t String::hash() const {
	uint32_t h = 5381;
	// unsigned char keeps the hash the same whether plain char is signed or not; overflow wraps
	// modulo 2^32.
	for (unsigned char c : _s) h = h * 33 + c;
	return h;
}

String operator+(const char *a, const String &b) { return String(a) + b; }

} // namespace godot
