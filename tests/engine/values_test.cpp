/*
 * Pins down how the engine's value types behave: Variant, String, NodePath, Array, Dictionary, the
 * pool arrays, the geometry types and object references. Much of the work is table driven: a row
 * holds an input and its expected result, a loop runs the rows, and the label or input is streamed
 * into the failure message. Container tests often compare the printed form, so one string checks
 * content, order and nesting together. The object tests go through a hook table shared by the
 * whole library copy; they swap it for a fake registry and put the old table back when they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "ObjectHooks.hpp"
#include "Variant.hpp"

using namespace godot;

namespace {

// NaN is unequal to itself, so a row expecting NaN could not pass an == check. It appears below as
// an input, as a Dictionary key and in one separate inequality check.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// The double nearest to this limit is 2^63, one more than an int64_t can hold. That is why the
// table has a row for exactly 9223372036854775808.0, which has to clamp back to this value.
const int64_t kI64Max = std::numeric_limits<int64_t>::max();
const int64_t kI64Min = std::numeric_limits<int64_t>::min();

// ---------------------------------------------------------------- conversions

enum class To { Bool, Int, Int64, UInt, UInt64, Float, Double, Str, Vec2, Rect, Vec3, Xform, Col, Path, Arr, Dict, PInt, PReal, PStr, PVec2, PCol };

// Runs one conversion picked at run time and wraps the result in a Variant again. This lets a
// single table cover all target types, and the wrapped result still shows which type came out.
Variant convert(const Variant &v, To to) {
	switch (to) {
		case To::Bool: return bool(v);
		case To::Int: return int(v);
		case To::Int64: return int64_t(v);
		case To::UInt: return unsigned(v);
		case To::UInt64: return uint64_t(v);
		// The result is narrowed to float and widened again on its way back into a Variant, so
		// rows for this target use values that float holds exactly, such as 3.0 and 0.5, or that
		// overflow to infinity.
		case To::Float: return float(v);
		case To::Double: return double(v);
		case To::Str: return String(v);
		case To::Vec2: return Vector2(v);
		case To::Rect: return Rect2(v);
		case To::Vec3: return Vector3(v);
		case To::Xform: return Transform2D(v);
		case To::Col: return Color(v);
		case To::Path: return NodePath(v);
		case To::Arr: return Array(v);
		case To::Dict: return Dictionary(v);
		case To::PInt: return PoolIntArray(v);
		case To::PReal: return PoolRealArray(v);
		case To::PStr: return PoolStringArray(v);
		case To::PVec2: return PoolVector2Array(v);
		case To::PCol: return PoolColorArray(v);
	}
	// Each enumerator has a case above, so only a value outside the enum would get here.
	return Variant();
}

PoolIntArray ints(std::initializer_list<int> l) {
	PoolIntArray p;
	for (int i : l) p.append(i);
	return p;
}

PoolStringArray strs(std::initializer_list<const char *> l) {
	PoolStringArray p;
	for (const char *s : l) p.append(s);
	return p;
}

// Inserts the pairs in list order, which the printed form of a Dictionary depends on. A repeated
// key would overwrite the earlier value and keep its first place.
Dictionary dict_of(std::initializer_list<std::pair<Variant, Variant>> l) {
	Dictionary d;
	for (const auto &kv : l) d[kv.first] = kv.second;
	return d;
}

// The expected value is a Variant so that it carries a type as well as a value: 0 asks for an
// integer result, 0.0 for a real one.
struct ConversionRow {
	const char *what;
	Variant from;
	To to;
	Variant expected;
};

TEST(VariantConversion, Table) {
	// A turn of half a radian with no offset is enough to differ from the identity, which is what
	// makes a transform convert to true.
	Transform2D turned(0.5f, Vector2());
	PoolVector2Array two_zero_vectors;
	// Relies on resize filling new slots with zero vectors. The array [3, "x"] must convert to
	// this: elements that are not vectors keep their place as zeros instead of being dropped.
	two_zero_vectors.resize(2);
	PoolVector2Array one_vector;
	one_vector.append(Vector2(1, 2));
	PoolColorArray red;
	red.append(Color(1, 0, 0));
	PoolRealArray halves;
	halves.append(0.5f);

	// The rows fix a few general rules. A source with no sensible conversion gives the target's
	// default value, not an error. Numbers out of range clamp to the nearest limit, so 5000000000
	// becomes the largest int and -1 becomes 0u. NaN and infinity become 0 as integers, while a
	// finite 1e300 clamps. Truth means "differs from the default", so transparent black is true
	// because the default Color is something else, and [0] is true because it is not empty.
	const std::vector<ConversionRow> rows = {
		// nil
		{"nil bool", Variant(), To::Bool, false},
		{"nil int", Variant(), To::Int, 0},
		{"nil double", Variant(), To::Double, 0.0},
		{"nil string", Variant(), To::Str, "Null"},
		{"nil vector2", Variant(), To::Vec2, Vector2()},
		{"nil transform", Variant(), To::Xform, Transform2D()},
		{"nil color", Variant(), To::Col, Color()},
		{"nil path", Variant(), To::Path, NodePath()},
		{"nil array", Variant(), To::Arr, Array()},
		{"nil dictionary", Variant(), To::Dict, Dictionary()},
		{"nil pool", Variant(), To::PInt, PoolIntArray()},
		// bool
		{"true int", true, To::Int, 1},
		{"false int64", false, To::Int64, int64_t(0)},
		{"true double", true, To::Double, 1.0},
		{"true string", true, To::Str, "True"},
		{"false string", false, To::Str, "False"},
		{"true vector2", true, To::Vec2, Vector2()},
		// int
		{"int bool", 42, To::Bool, true},
		{"zero bool", 0, To::Bool, false},
		{"int string", -42, To::Str, "-42"},
		{"int64 min string", kI64Min, To::Str, "-9223372036854775808"},
		{"int double", 42, To::Double, 42.0},
		{"int float", 3, To::Float, 3.0},
		{"int64 to int clamps up", int64_t(5000000000), To::Int, std::numeric_limits<int>::max()},
		{"int64 to int clamps down", int64_t(-5000000000), To::Int, std::numeric_limits<int>::min()},
		{"negative to unsigned", -1, To::UInt, 0u},
		{"negative to uint64", -1, To::UInt64, uint64_t(0)},
		{"int64 to unsigned clamps", int64_t(5000000000), To::UInt, std::numeric_limits<unsigned>::max()},
		{"int vector2", 7, To::Vec2, Vector2()},
		{"int array", 7, To::Arr, Array()},
		// real
		{"real truncates", 2.9, To::Int, 2},
		{"negative real truncates toward zero", -2.9, To::Int64, int64_t(-2)},
		{"nan int", kNaN, To::Int, 0},
		{"nan int64", kNaN, To::Int64, int64_t(0)},
		{"inf int64", kInf, To::Int64, int64_t(0)},
		{"-inf uint64", -kInf, To::UInt64, uint64_t(0)},
		{"huge real int64", 1e300, To::Int64, kI64Max},
		{"huge negative real int64", -1e300, To::Int64, kI64Min},
		{"2^63 real int64", 9223372036854775808.0, To::Int64, kI64Max},
		{"huge real int", 1e10, To::Int, std::numeric_limits<int>::max()},
		{"1e19 uint64", 1e19, To::UInt64, uint64_t(10000000000000000000ull)},
		{"huge real uint64", 1e30, To::UInt64, std::numeric_limits<uint64_t>::max()},
		{"negative real unsigned", -3.5, To::UInt, 0u},
		{"zero real bool", 0.0, To::Bool, false},
		{"real bool", 0.25, To::Bool, true},
		{"real string", 2.5, To::Str, "2.5"},
		{"whole real string", 12.0, To::Str, "12"},
		{"float real string", 2.1f, To::Str, "2.1"},
		{"real float", 0.5, To::Float, 0.5},
		{"huge real float is infinite", 1e300, To::Float, kInf},
		{"huge negative real float is infinite", -1e300, To::Float, -kInf},
		// string
		{"string int", "123abc", To::Int, 123},
		{"string int stops at dot", "-12.7", To::Int64, int64_t(-12)},
		{"string double", "12.5e1", To::Double, 125.0},
		{"garbage double", "abc", To::Double, 0.0},
		{"garbage int", "abc", To::Int, 0},
		{"\"false\" is true", "false", To::Bool, true},
		{"empty string false", "", To::Bool, false},
		{"string path", "/root/a:b", To::Path, NodePath("/root/a:b")},
		{"string vector2", "(1, 2)", To::Vec2, Vector2()},
		{"string array", "[1]", To::Arr, Array()},
		// vector / rect / color / transform / path
		{"vector2 string", Vector2(1.5f, -2), To::Str, "(1.5, -2)"},
		{"vector2 bool", Vector2(0, 1), To::Bool, true},
		{"zero vector2 bool", Vector2(), To::Bool, false},
		{"vector2 int", Vector2(3, 4), To::Int, 0},
		{"vector2 rect", Vector2(3, 4), To::Rect, Rect2()},
		{"rect string", Rect2(1, 2, 3, 4.5f), To::Str, "(1, 2, 3, 4.5)"},
		{"default rect bool", Rect2(), To::Bool, false},
		{"rect bool", Rect2(0, 0, 1, 0), To::Bool, true},
		{"vector3 string", Vector3(1, 2, 3), To::Str, "(1, 2, 3)"},
		{"vector3 vector2", Vector3(1, 2, 3), To::Vec2, Vector2()},
		{"zero vector3 bool", Vector3(), To::Bool, false},
		{"color string", Color(1, 0, 0.5f, 1), To::Str, "1,0,0.5,1"},
		{"default color bool", Color(), To::Bool, false},
		{"transparent black bool", Color(0, 0, 0, 0), To::Bool, true},
		{"color vector2", Color(1, 1, 1), To::Vec2, Vector2()},
		{"identity bool", Transform2D(), To::Bool, false},
		{"turned bool", turned, To::Bool, true},
		{"transform string", Transform2D(1, 2, 3, 4, 5, 6), To::Str, "(1, 2), (3, 4), (5, 6)"},
		{"transform color", turned, To::Col, Color()},
		{"path string", NodePath("a/b:c"), To::Str, "a/b:c"},
		{"path bool", NodePath("a"), To::Bool, true},
		{"empty path bool", NodePath(), To::Bool, false},
		{"path int", NodePath("5"), To::Int, 0},
		// containers
		{"array string", Array::make(1, "a", Array::make(2.5)), To::Str, "[1, a, [2.5]]"},
		{"array pool int", Array::make(1, "7", 2.9, Vector2(1, 1)), To::PInt, ints({1, 7, 2, 0})},
		{"array pool string", Array::make(1, "a", Array::make(2)), To::PStr, strs({"1", "a", "[2]"})},
		{"array pool vector2", Array::make(3, "x"), To::PVec2, two_zero_vectors},
		{"array pool vector2 keeps vectors", Array::make(Vector2(1, 2)), To::PVec2, one_vector},
		{"array pool color", Array::make(Color(1, 0, 0)), To::PCol, red},
		{"array pool real", Array::make(0.5), To::PReal, halves},
		{"array bool", Array::make(0), To::Bool, true},
		{"empty array bool", Array(), To::Bool, false},
		{"array dictionary", Array::make(1), To::Dict, Dictionary()},
		{"dictionary string", dict_of({{"a", 1}, {2, Array::make("x")}}), To::Str, "{a:1, 2:[x]}"},
		{"dictionary bool", dict_of({{"a", 1}}), To::Bool, true},
		{"empty dictionary bool", Dictionary(), To::Bool, false},
		{"dictionary array", dict_of({{"a", 1}}), To::Arr, Array()},
		{"pool int array", ints({1, 2}), To::Arr, Array::make(1, 2)},
		{"pool string array", strs({"a"}), To::Arr, Array::make("a")},
		{"pool int string", ints({1, 2}), To::Str, "[1, 2]"},
		{"pool string string", strs({"a", "b"}), To::Str, "[a, b]"},
		{"pool vector2 string", one_vector, To::Str, "[(1, 2)]"},
		{"pool int to other pool", ints({1}), To::PReal, PoolRealArray()},
		{"pool int bool", ints({0}), To::Bool, true},
		{"empty pool bool", PoolIntArray(), To::Bool, false},
		{"pool int int", ints({5}), To::Int, 0},
	};
	for (const ConversionRow &row : rows) {
		Variant got = convert(row.from, row.to);
		// The type is checked separately because == treats INT 1 and REAL 1.0 as equal; without
		// this a conversion to the wrong numeric type would pass.
		EXPECT_EQ(got.get_type(), row.expected.get_type()) << row.what;
		EXPECT_TRUE(got == row.expected) << row.what << ": got " << String(got).std_str() << ", expected "
										 << String(row.expected).std_str();
	}
}

TEST(VariantConversion, ContainersStaySharedThroughVariant) {
	Array a;
	Variant va = a;
	Array back = va;
	// The append goes through the handle that came back out of the Variant and must show up in the
	// original, so neither step may copy the contents.
	back.append(1);
	EXPECT_TRUE(back.is_same(a));
	EXPECT_EQ(a.size(), 1);

	Dictionary d;
	Variant vd = d;
	Dictionary dback = vd;
	dback["k"] = 1;
	EXPECT_TRUE(d.has("k"));

	// A non-container yields a fresh one each time, never a shared stand-in.
	Variant nil;
	// Both conversions start from the same nil. If they returned one common empty array, an append
	// through one would appear in the other.
	Array fresh1 = nil, fresh2 = nil;
	EXPECT_FALSE(fresh1.is_same(fresh2));
}

TEST(VariantConversion, PointersDoNotBecomeBool) {
	// Variant(int*) must not compile; the closest runtime check is that the
	// bool constructor only takes a real bool.
	static_assert(!std::is_constructible<Variant, int *>::value, "pointer must not reach BOOL");
	// The ban on pointers must not go so far as to block mutable character buffers, which still
	// have to convert as text.
	static_assert(std::is_constructible<Variant, char *>::value, "char* is text");
	EXPECT_EQ(Variant(nullptr).get_type(), Variant::NIL);
	// A literal 0 is also a null pointer constant, so this checks that overload resolution picks
	// the integer constructor and not a pointer one.
	EXPECT_EQ(Variant(0).get_type(), Variant::INT);
	EXPECT_EQ(Variant(1.5f).get_type(), Variant::REAL);
	EXPECT_EQ(Variant("x").get_type(), Variant::STRING);
	EXPECT_EQ(Variant(true).get_type(), Variant::BOOL);
	EXPECT_EQ(Variant(size_t(3)).get_type(), Variant::INT);
}

TEST(VariantConversion, TypeNames) {
	EXPECT_STREQ(Variant::get_type_name(Variant::NIL), "Nil");
	EXPECT_STREQ(Variant::get_type_name(Variant::REAL), "float");
	EXPECT_STREQ(Variant::get_type_name(Variant::POOL_COLOR_ARRAY), "PoolColorArray");
	// VARIANT_MAX is one past the last real type, so it stands for an out-of-range argument: the
	// answer is an empty name.
	EXPECT_STREQ(Variant::get_type_name(Variant::VARIANT_MAX), "");
	// These two numbers pin the enum's layout. Adding, removing or moving an enumerator ahead of
	// them would shift the values and fail here.
	EXPECT_EQ(int(Variant::OBJECT), 17);
	EXPECT_EQ(int(Variant::POOL_COLOR_ARRAY), 26);
}

// ---------------------------------------------------------------- equality

TEST(VariantEquality, Table) {
	struct Row {
		const char *what;
		Variant a, b;
		bool equal;
	};
	// Integers and reals compare by numeric value, also when nested in arrays, but a bool does not
	// equal 1 and a String does not equal a NodePath with the same text. 2^40 is used because a
	// double holds it exactly. Dictionaries compare by content and ignore insertion order.
	const std::vector<Row> rows = {
		{"int vs real", 1, 1.0, true},
		{"real vs int", 2.5, 2, false},
		{"big int vs real", int64_t(1) << 40, double(int64_t(1) << 40), true},
		{"nil vs empty string", Variant(), "", false},
		{"nil vs nil", Variant(), Variant(), true},
		{"nil vs zero", Variant(), 0, false},
		{"same text", "a", String("a"), true},
		{"other text", "a", "b", false},
		{"string vs path", "a", NodePath("a"), false},
		{"bool vs int", true, 1, false},
		{"arrays by content", Array::make(1, "x", Array::make(2)), Array::make(1.0, "x", Array::make(2)), true},
		{"arrays differ deep", Array::make(Array::make(2)), Array::make(Array::make(3)), false},
		{"array vs pool", Array::make(1), ints({1}), false},
		{"dictionaries ignore order", dict_of({{"a", 1}, {"b", 2}}), dict_of({{"b", 2}, {"a", 1}}), true},
		{"dictionaries differ in value", dict_of({{"a", 1}}), dict_of({{"a", 2}}), false},
		{"dictionaries differ in key", dict_of({{"a", 1}}), dict_of({{"b", 1}}), false},
		{"pools by content", strs({"a", "b"}), strs({"a", "b"}), true},
		{"pools differ", ints({1, 2}), ints({1}), false},
		{"vectors", Vector2(1, 2), Vector2(1, 2), true},
		{"negative zero", -0.0, 0, true},
	};
	for (const Row &row : rows) {
		EXPECT_EQ(row.a == row.b, row.equal) << row.what;
		// Equality has to be symmetric. Mixed pairs such as int and real may take a different
		// branch for each order, so both are tried.
		EXPECT_EQ(row.b == row.a, row.equal) << row.what << " (swapped)";
		EXPECT_EQ(row.a != row.b, !row.equal) << row.what;
		if (row.equal) {
			// Dictionary keys match by equality, so equal values must hash alike or a lookup could
			// miss. That covers 1 and 1.0, and also -0.0 and 0, whose bit patterns differ.
			EXPECT_EQ(row.a.hash(), row.b.hash()) << row.what;
		}
	}
	// This stays outside the table because the loop's rows express one result for both a pair and
	// its hash. Dictionary keys follow another rule, where NaN does find itself.
	EXPECT_FALSE(Variant(kNaN) == Variant(kNaN));
}

TEST(VariantEquality, SelfContainingContainersTerminate) {
	Array a;
	a.append(1);
	// Arrays are shared handles, so this stores the array inside itself and makes a cycle, not a
	// nested copy.
	a.append(a);
	Dictionary d;
	d["self"] = d;
	d["list"] = a;
	EXPECT_EQ(String(Variant(a)), "[1, [...]]");
	// Only a container that is already being printed is cut to "...". The array under "list" is
	// met for the first time there, so it prints in full until it reaches itself.
	EXPECT_EQ(String(Variant(d)), "{self:{...}, list:[1, [...]]}");
	Array b;
	b.append(1);
	b.append(b);
	// These are two separate cycles of the same shape. A plain recursive comparison would go from
	// a[1] to b[1] and back to the same pair without end.
	EXPECT_TRUE(a == b);
	EXPECT_EQ(Variant(a).hash(), Variant(b).hash());
	Array copy = a.duplicate(true);
	EXPECT_FALSE(copy.is_same(a));
	EXPECT_EQ(copy.size(), 2);
	(void)d.hash();
	Dictionary dcopy = d.duplicate(true);
	EXPECT_EQ(dcopy.size(), 2);
	// Break the cycles so the test does not leak under the sanitizer.
	a.clear();
	b.clear();
	d.clear();
	// The temporary Array shares storage with the nested element, so clearing it empties the real
	// one. It must come before copy.clear(), after which the nested array can no longer be reached
	// from here.
	Array(copy[1]).clear();
	copy.clear();
	Dictionary(dcopy["list"]).clear();
	dcopy.clear();
}

TEST(VariantLifetime, AssignFromInsideItself) {
	// The right-hand side lives inside the storage the assignment releases.
	Variant v = Array::make(Array::make("inner"));
	// Array(v) is a second handle on v's storage and [0] refers to an element inside it. The
	// assignment must take hold of that element before it lets go of the old array: v goes from
	// [[inner]] to [inner].
	v = Array(v)[0];
	EXPECT_EQ(String(v), "[inner]");
	// The same hazard through move assignment, one level further down: [inner] becomes the plain
	// string.
	v = std::move(Array(v)[0]);
	EXPECT_EQ(String(v), "inner");
	Variant moved = std::move(v);
	// A moved-from Variant is left as nil, not merely in some valid state.
	EXPECT_TRUE(v.is_nil());
	EXPECT_EQ(String(moved), "inner");
}

// ---------------------------------------------------------------- String

TEST(StringNum, Rows) {
	struct Row {
		double n;
		int decimals;
		const char *expected;
	};
	// With -1 decimals the text has at most six places and trailing zeros are dropped, so
	// 0.0000004 rounds to "0". An explicit count is a maximum, not a fixed width: 2.5 with three
	// decimals stays "2.5". Zeros before the decimal point must survive the trimming, which is
	// what the row giving "10" checks.
	const Row rows[] = {
		{12, -1, "12"},
		{2.5, -1, "2.5"},
		{1.0 / 3, -1, "0.333333"},
		{double(2.1f), -1, "2.1"},
		{-0.5, -1, "-0.5"},
		{0, -1, "0"},
		{1e20, -1, "100000000000000000000"},
		{0.0000004, -1, "0"},
		{kNaN, -1, "nan"},
		{kInf, -1, "inf"},
		{-kInf, -1, "-inf"},
		{3.14159, 2, "3.14"},
		{2.5, 3, "2.5"},
		{2.675, 0, "3"},
		{10, 0, "10"},
		{1.0 / 3, 10, "0.3333333333"},
	};
	for (const Row &r : rows) EXPECT_EQ(String::num(r.n, r.decimals), r.expected) << r.n << " @" << r.decimals;
	EXPECT_EQ(String::num_real(2.5), "2.5");
	// The magnitude of this value does not fit in an int64_t, so formatting by negating first and
	// printing the digits afterwards would overflow.
	EXPECT_EQ(String::num_int64(kI64Min), "-9223372036854775808");
}

TEST(StringCapitalize, Rows) {
	// Words break at underscores, at spaces and where a capital follows a lowercase letter. In a
	// run of capitals the last one starts a new word if a lowercase letter follows, so
	// "HTTPServer" splits before the "S". A digit stays with its word, and repeated or outer
	// separators leave no extra spaces.
	const std::pair<const char *, const char *> rows[] = {
		{"hello_world", "Hello World"},
		{"helloWorld", "Hello World"},
		{"HelloWorld", "Hello World"},
		{"HTTPServer", "Http Server"},
		{"max_hp2", "Max Hp2"},
		{"  spaced  out ", "Spaced Out"},
		{"__a__b__", "A B"},
		{"ALLCAPS", "Allcaps"},
		{"a", "A"},
		{"Z", "Z"},
		{"5", "5"},
		{" ", ""},
		{"_", ""},
		{"", ""},
	};
	for (const auto &r : rows) EXPECT_EQ(String(r.first).capitalize(), r.second) << r.first;
}

TEST(StringToInt, Rows) {
	// Digits are collected from anywhere in the text up to the first dot, and other characters are
	// skipped, so "a1b2c3" gives 123. A minus counts only before the first digit: "x-5" is -5 but
	// "5-3" is 53, and two leading minuses cancel. Values out of range saturate at the int64_t
	// limits instead of wrapping.
	const std::pair<const char *, int64_t> rows[] = {
		{"42", 42},
		{"-42", -42},
		{"a1b2c3", 123},
		{"12.9", 12},
		{".5", 0},
		{"--5", 5},
		{"x-5", -5},
		{"5-3", 53},
		{"-", 0},
		{"", 0},
		{"9223372036854775807", kI64Max},
		{"9223372036854775808", kI64Max},
		{"99999999999999999999999", kI64Max},
		{"-9223372036854775808", kI64Min},
		{"-99999999999999999999999", kI64Min},
	};
	for (const auto &r : rows) EXPECT_EQ(String(r.first).to_int(), r.second) << r.first;
}

TEST(StringToFloat, Rows) {
	// The longest valid decimal prefix is used and the rest ignored, so "1e" reads as 1 with its
	// unfinished exponent dropped. Unlike strtod, "inf" is not accepted and "0x10" stops after the
	// zero. Overflow gives a signed infinity and underflow gives 0.
	const std::pair<const char *, double> rows[] = {
		{"1.5", 1.5},
		{"-2.25", -2.25},
		{"+3", 3},
		{".5", 0.5},
		{"5.", 5},
		{"1e3", 1000},
		{"2.5E-1", 0.25},
		{"  7", 7},
		{"1.5abc", 1.5},
		{"1e", 1},
		{"abc", 0},
		{"", 0},
		{"-", 0},
		{".", 0},
		{"inf", 0},
		{"0x10", 0},
		{"1e400", kInf},
		{"-1e400", -kInf},
		{"1e-400", 0},
	};
	for (const auto &r : rows) EXPECT_EQ(String(r.first).to_float(), r.second) << r.first;
}

TEST(StringSearch, SplitFindSubstr) {
	// Brackets around each piece make empty pieces visible: "a,b,,c" shows "<>" between b and c,
	// which a plain join would hide.
	auto joined = [](const PoolStringArray &p) {
		String r;
		for (const String &s : p) r += "<" + s + ">";
		return r;
	};
	EXPECT_EQ(joined(String("a,b,,c").split(",")), "<a><b><><c>");
	EXPECT_EQ(joined(String("a,b,,c").split(",", false)), "<a><b><c>");
	EXPECT_EQ(joined(String(",a,").split(",")), "<><a><>");
	EXPECT_EQ(joined(String("a::b").split("::")), "<a><b>");
	// Splitting empty text still yields one empty piece. When empty pieces are turned off, as in
	// the next check, the result has no elements at all.
	EXPECT_EQ(joined(String("").split(",")), "<>");
	EXPECT_EQ(String("").split(",", false).size(), 0);
	// An empty delimiter does not split into characters; the text comes back whole.
	EXPECT_EQ(joined(String("abc").split("")), "<abc>");

	String s("hello world");
	EXPECT_EQ(s.find("o"), 4);
	EXPECT_EQ(s.find("o", 5), 7);
	EXPECT_EQ(s.find("o", 8), -1);
	EXPECT_EQ(s.find("zz"), -1);
	// Searching for empty text reports no match, unlike std::string::find, which would return the
	// start position.
	EXPECT_EQ(s.find(""), -1);
	EXPECT_EQ(s.find("h", -1), -1);
	EXPECT_EQ(s.find("h", 100), -1);

	EXPECT_EQ(s.substr(6), "world");
	EXPECT_EQ(s.substr(0, 5), "hello");
	EXPECT_EQ(s.substr(6, 100), "world");
	EXPECT_EQ(s.substr(11), "");
	// A negative start gives an empty result; it is neither clamped to 0 nor counted from the end.
	// A length that is too long, as in the check with 100 above, is cut to what remains.
	EXPECT_EQ(s.substr(-1, 3), "");
	EXPECT_EQ(s.substr(3, 0), "");

	EXPECT_TRUE(s.begins_with("hell"));
	EXPECT_FALSE(s.begins_with("hello world!"));
	EXPECT_TRUE(s.ends_with("world"));
	// The suffix is longer than the text, so a start offset computed as the difference of the
	// lengths would be negative.
	EXPECT_FALSE(String("d").ends_with("world"));
	EXPECT_EQ(s[0], 'h');
	// Reading outside the text gives a zero character instead of failing, both below 0 and at the
	// length, 11.
	EXPECT_EQ(s[-1], '\0');
	EXPECT_EQ(s[11], '\0');
}

TEST(StringEdit, ReplaceStripCaseCompare) {
	// Matches are taken from the left and do not overlap: the first two letters become "b" and the
	// last "a" has no partner.
	EXPECT_EQ(String("aaa").replace("aa", "b"), "ba");
	EXPECT_EQ(String("a.b.c").replace(".", "::"), "a::b::c");
	// An empty search text would match at every position, so it has to leave the text unchanged.
	EXPECT_EQ(String("abc").replace("", "x"), "abc");
	EXPECT_EQ(String(" \t x y \n").strip_edges(), "x y");
	EXPECT_EQ(String("   ").strip_edges(), "");
	EXPECT_EQ(String("MiXed 1").to_upper(), "MIXED 1");
	EXPECT_EQ(String("MiXed 1").to_lower(), "mixed 1");
	EXPECT_EQ(String("\xc3\xa9t\xc3\xa9").to_upper(), "\xc3\xa9T\xc3\xa9"); // bytes of non-ASCII text untouched
	EXPECT_EQ("x" + String("y") + "z", "xyz");
	EXPECT_TRUE(String("a") < String("b"));
	EXPECT_TRUE(String("a") < "b");
	EXPECT_EQ(String("ab", 1), "a");
	// The cast selects the const char * constructor, and a null pointer there means empty text.
	EXPECT_EQ(String(static_cast<const char *>(nullptr)), "");
	EXPECT_STREQ(String("abc").utf8().get_data(), "abc");
	EXPECT_EQ(String("abc").ascii().length(), 3);
	EXPECT_EQ(std::hash<String>()(String("k")), String("k").hash());
	// The hash must depend on the order of the characters; a plain sum of them would make these
	// two collide.
	EXPECT_NE(String("ab").hash(), String("ba").hash());
}

// ---------------------------------------------------------------- NodePath

TEST(NodePathParse, Rows) {
	struct Row {
		const char *text;
		bool absolute;
		std::vector<const char *> names, subnames;
		const char *normalised;
	};
	// Slashes separate names and the first colon starts the subnames. Empty segments are dropped,
	// so "a//b/" has two names and prints as "a/b". "/" has no names but is still absolute, and
	// ":x" has a subname only.
	const std::vector<Row> rows = {
		{"a/b/c", false, {"a", "b", "c"}, {}, "a/b/c"},
		{"/root/Main/Player", true, {"root", "Main", "Player"}, {}, "/root/Main/Player"},
		{"../Sibling", false, {"..", "Sibling"}, {}, "../Sibling"},
		{".", false, {"."}, {}, "."},
		{".:position", false, {"."}, {"position"}, ".:position"},
		{"Sprite:modulate:a", false, {"Sprite"}, {"modulate", "a"}, "Sprite:modulate:a"},
		{":x", false, {}, {"x"}, ":x"},
		{"a//b/", false, {"a", "b"}, {}, "a/b"},
		{"", false, {}, {}, ""},
		{"/", true, {}, {}, "/"},
	};
	for (const Row &r : rows) {
		NodePath p(r.text);
		EXPECT_EQ(p.is_absolute(), r.absolute) << r.text;
		// ASSERT ends the test on a wrong count, so the loop after it compares lists of equal
		// length.
		ASSERT_EQ(p.get_name_count(), int(r.names.size())) << r.text;
		for (size_t i = 0; i < r.names.size(); i++) EXPECT_EQ(p.get_name(int(i)), r.names[i]) << r.text;
		ASSERT_EQ(p.get_subname_count(), int(r.subnames.size())) << r.text;
		for (size_t i = 0; i < r.subnames.size(); i++) EXPECT_EQ(p.get_subname(int(i)), r.subnames[i]) << r.text;
		EXPECT_EQ(String(p), r.normalised) << r.text;
		// Emptiness looks at names and subnames only, so "/" is both empty and absolute.
		EXPECT_EQ(p.is_empty(), r.names.empty() && r.subnames.empty()) << r.text;
		// Parsing the normalised text must give an equal path. Without that, saving a path as text
		// and reading it back could change it.
		EXPECT_TRUE(NodePath(String(p)) == p) << r.text;
	}
	NodePath p("a:b:c");
	EXPECT_EQ(p.get_concatenated_subnames(), "b:c");
	EXPECT_EQ(p.get_name(5), "");
	EXPECT_EQ(p.get_subname(-1), "");
	// The names are the same here, so equality has to take the leading slash into account.
	EXPECT_TRUE(NodePath("/a") != NodePath("a"));
}

// ---------------------------------------------------------------- Array

TEST(ArrayValue, SharedOnCopyAndDuplicate) {
	Array inner = Array::make(1);
	Array a = Array::make(inner, "x");
	Array copy = a;
	copy.append(2);
	EXPECT_EQ(a.size(), 3);
	EXPECT_TRUE(copy.is_same(a));

	Array shallow = a.duplicate();
	Array deep = a.duplicate(true);
	EXPECT_FALSE(shallow.is_same(a));
	shallow.append(3);
	EXPECT_EQ(a.size(), 3);
	// Changed after both duplicates were made, to tell them apart: the shallow one still holds
	// this same array and sees [1, 9], the deep one keeps [1].
	inner.append(9);
	EXPECT_EQ(Array(shallow[0]).size(), 2); // nested array still shared
	EXPECT_EQ(Array(deep[0]).size(), 1);    // nested array copied
	EXPECT_FALSE(a == deep);                // content now differs
	EXPECT_TRUE(a == a.duplicate(true));
}

TEST(ArrayValue, EditsAndBounds) {
	Array a;
	EXPECT_TRUE(a.pop_front().is_nil());
	EXPECT_TRUE(a.pop_back().is_nil());
	EXPECT_TRUE(a.front().is_nil());
	a.append(1);
	a.push_back(2);
	a.push_front(0);
	// An index equal to the size is valid and appends; only positions beyond it or below 0 are
	// ignored.
	a.insert(3, 3);
	a.insert(99, 4); // ignored
	a.insert(-1, 4); // ignored
	EXPECT_EQ(String(Variant(a)), "[0, 1, 2, 3]");
	EXPECT_EQ(a.find(2), 2);
	EXPECT_EQ(a.find(2.0), 2);
	// The search starts at index 3, past the only match at index 2.
	EXPECT_EQ(a.find(2, 3), -1);
	EXPECT_EQ(a.find(0, -5), 0);
	EXPECT_TRUE(a.has("x") == false);
	// Gives [0, 1, 2, 3, 1], so that erase has two candidates and must remove the one at index 1.
	a.append(1);
	a.erase(1); // first only
	EXPECT_EQ(String(Variant(a)), "[0, 2, 3, 1]");
	a.remove(10);
	// From here the array goes [2, 3, 1], then [3] after both pops. Inverting one element changes
	// nothing, and the resize pads with nil, which prints as "Null".
	a.remove(0);
	EXPECT_EQ(int(a.pop_front()), 2);
	EXPECT_EQ(int(a.pop_back()), 1);
	a.invert();
	a.resize(3);
	EXPECT_EQ(String(Variant(a)), "[3, Null, Null]");
	// A write outside the bounds must neither grow the array nor be remembered: the read of the
	// same index below has to give nil, not this text.
	a[10] = "out of range";
	EXPECT_EQ(a.size(), 3);
	EXPECT_TRUE(a[10].is_nil());
	const Array &ca = a;
	EXPECT_TRUE(ca[-1].is_nil());
	a.append(a[0]); // element of itself, may reallocate
	EXPECT_EQ(int(a[3]), 3);
	a.clear();
	EXPECT_TRUE(a.empty());
}

// ---------------------------------------------------------------- Dictionary

TEST(DictionaryValue, InsertionOrderAndReAdd) {
	Dictionary d;
	d["z"] = 1;
	d["a"] = 2;
	d[5] = 3;
	d["a"] = 20; // update keeps place
	EXPECT_EQ(String(Variant(d.keys())), "[z, a, 5]");
	EXPECT_TRUE(d.erase("z"));
	EXPECT_FALSE(d.erase("z"));
	// An erased key loses its place, so adding it again puts it at the end, unlike the update of
	// "a" above.
	d["z"] = 4;
	EXPECT_EQ(String(Variant(d.keys())), "[a, 5, z]");
	EXPECT_EQ(String(Variant(d.values())), "[20, 3, 4]");
	EXPECT_EQ(String(Variant(d)), "{a:20, 5:3, z:4}");
}

TEST(DictionaryValue, ManyErasesKeepOrderAndLookups) {
	Dictionary d;
	const int n = 3000;
	for (int i = 0; i < n; i++) d[i] = i * 10;
	// Removes the 1500 even keys, half of the entries, so later lookups and inserts must work
	// across many gaps.
	for (int i = 0; i < n; i += 2) ASSERT_TRUE(d.erase(i));
	for (int i = 0; i < 10; i++) d[i] = -i; // odd ones update, even ones go to the end
	// 1500 odd keys are left. The loop above updates 1, 3, 5, 7 and 9 in place and adds 0, 2, 4, 6
	// and 8 again, which makes 1505.
	ASSERT_EQ(d.size(), n / 2 + 5);
	Array keys = d.keys();
	EXPECT_EQ(int(keys[0]), 1);
	// keys[1499] is the last surviving odd key, 2999. The re-added even keys start right after it,
	// at index 1500.
	EXPECT_EQ(int(keys[n / 2 - 1]), n - 1);
	EXPECT_EQ(int(keys[n / 2]), 0);
	EXPECT_EQ(int(keys[n / 2 + 4]), 8);
	EXPECT_EQ(int(d.get(1)), -1);
	EXPECT_EQ(int(d.get(11)), 110);
	EXPECT_EQ(String(d.get(12, "none")), "none"); // erased, not re-added
	EXPECT_FALSE(d.has(12));
	// Starts at 11 because the smaller odd keys were overwritten with negative values.
	for (int i = 11; i < n; i += 2) ASSERT_EQ(int(d.get(i)), i * 10) << i;
}

TEST(DictionaryValue, IndexingInsertsOnlyWhenMutable) {
	Dictionary d;
	const Dictionary &cd = d;
	EXPECT_TRUE(cd["missing"].is_nil());
	EXPECT_TRUE(d.get("missing").is_nil());
	EXPECT_EQ(d.size(), 0);
	// The same lookup through a mutable Dictionary inserts the key with a nil value, so even a
	// read changes the size. Use get, has or a const reference to look without inserting.
	EXPECT_TRUE(d["missing"].is_nil());
	EXPECT_EQ(d.size(), 1);
	EXPECT_TRUE(d.has("missing"));

	// A reference from [] survives later inserts.
	Variant &first = d["first"];
	// A hundred inserts make the table grow. The reference taken before must still point at the
	// live entry, so growth may not move the stored values.
	for (int i = 0; i < 100; i++) d[i] = i;
	first = "kept";
	EXPECT_EQ(String(cd["first"]), "kept");
	// Both sides index the same Dictionary in one statement, and "copy" is a new key. The
	// reference to "first" may be taken before that insert, so it must survive it.
	d["copy"] = d["first"];
	EXPECT_EQ(String(d["copy"]), "kept");
}

TEST(DictionaryValue, KeysMatchByVariantEquality) {
	Dictionary d;
	d[1] = "int";
	// 1.0 equals 1, so this replaces the value under the existing key instead of adding a second
	// one.
	d[1.0] = "real";
	d[String("s")] = 1;
	d[Array::make(1, 2)] = "array";
	d[kNaN] = "nan";
	// NaN is unequal to itself under ==, yet as a key it must match. Otherwise each write would
	// add an entry that no lookup could find again.
	d[kNaN] = "nan again";
	// Six writes leave four entries: 1, "s", the array and NaN.
	EXPECT_EQ(d.size(), 4);
	EXPECT_EQ(String(d[1]), "real");
	EXPECT_TRUE(d.has("s"));
	EXPECT_TRUE(d.has(Array::make(1.0, 2)));
	EXPECT_EQ(String(d[kNaN]), "nan again");
	EXPECT_TRUE(d.has_all(Array::make(1, "s")));
	EXPECT_FALSE(d.has_all(Array::make(1, "t")));
	// An empty list of keys is trivially contained.
	EXPECT_TRUE(d.has_all(Array()));
}

TEST(DictionaryValue, SharedOnCopyAndDuplicate) {
	Dictionary inner;
	Dictionary d;
	d["inner"] = inner;
	Dictionary copy = d;
	copy["new"] = 1;
	EXPECT_TRUE(d.has("new"));
	EXPECT_TRUE(copy.is_same(d));

	Dictionary shallow = d.duplicate();
	Dictionary deep = d.duplicate(true);
	shallow["only_shallow"] = 1;
	EXPECT_FALSE(d.has("only_shallow"));
	// Added after both duplicates exist: the shallow one shares this inner Dictionary and sees the
	// key, the deep one has its own.
	inner["x"] = 1;
	EXPECT_TRUE(Dictionary(shallow["inner"]).has("x"));
	EXPECT_FALSE(Dictionary(deep["inner"]).has("x"));
	EXPECT_EQ(String(Variant(deep.keys())), "[inner, new]");
	EXPECT_TRUE(d == d.duplicate(true));
	EXPECT_EQ(d.hash(), d.duplicate(true).hash());
	// Clearing empties the shared storage and does not just detach this handle, so the other
	// handle sees it too.
	d.clear();
	EXPECT_TRUE(copy.empty());
}

// ---------------------------------------------------------------- pools

TEST(PoolArrays, ValueSemanticsAndBounds) {
	PoolStringArray a = strs({"a", "b"});
	PoolStringArray b = a;
	// Unlike Array and Dictionary, a pool array acts as a value: writing to the copy must leave
	// the original alone.
	b.set(0, "changed");
	EXPECT_EQ(a[0], "a");
	EXPECT_EQ(a[2], "");
	EXPECT_EQ(a[-1], "");
	a.set(5, "ignored");
	// Index 2 equals the size, so this appends and gives [a, b, c]. Index 9 on the next line is
	// past the end and does nothing.
	a.insert(2, "c");
	a.insert(9, "ignored");
	a.remove(0);
	a.remove(7);
	EXPECT_EQ(String(Variant(a)), "[b, c]");
	a.invert();
	EXPECT_EQ(String(Variant(a)), "[c, b]");
	// A negative size is treated as zero.
	a.resize(-3);
	EXPECT_TRUE(a.empty());

	// The 5 is not a color, so its slot is kept and filled with a default Color.
	PoolColorArray colors = Array::make(Color(1, 1, 1), 5);
	EXPECT_EQ(colors.size(), 2);
	EXPECT_TRUE(colors[1] == Color());
	EXPECT_TRUE(PoolVector2Array()[0] == Vector2());
	PoolIntArray fromv = Variant(Array::make(4, 5));
	EXPECT_EQ(fromv[1], 5);
}

// ---------------------------------------------------------------- geometry

TEST(Geometry, VectorsRectsColors) {
	Vector2 v(3, 4);
	EXPECT_FLOAT_EQ(v.length(), 5);
	EXPECT_FLOAT_EQ(v.length_squared(), 25);
	EXPECT_FLOAT_EQ(v.distance_to(Vector2(0, 0)), 5);
	EXPECT_FLOAT_EQ(v.distance_squared_to(Vector2(3, 0)), 16);
	EXPECT_FLOAT_EQ(Vector2(0, 1).angle(), float(M_PI / 2));
	// The angle runs from the argument to this vector: (1, 1) - (0, 1) = (1, 0), which is 0. The
	// opposite direction would give pi.
	EXPECT_FLOAT_EQ(Vector2(1, 1).angle_to_point(Vector2(0, 1)), 0);
	// A zero vector has no direction, so it stays zero instead of dividing by its length and
	// giving NaN.
	EXPECT_TRUE(Vector2().normalized() == Vector2());
	EXPECT_FLOAT_EQ(v.normalized().x, 0.6f);
	Vector2 r = Vector2(1, 0).rotated(float(M_PI / 2));
	EXPECT_NEAR(r.x, 0, 1e-6);
	EXPECT_NEAR(r.y, 1, 1e-6);
	EXPECT_TRUE(Vector2(-1.5f, 2.5f).floor() == Vector2(-2, 2));
	EXPECT_TRUE(Vector2(-1, 2).abs() == Vector2(1, 2));
	EXPECT_TRUE((v * 2 - Vector2(1, 1)) / 2 == Vector2(2.5f, 3.5f));
	EXPECT_FLOAT_EQ(Vector3(1, 2, 2).length(), 3);

	Rect2 rect(0, 0, 10, 5);
	EXPECT_TRUE(rect.has_point(Vector2(0, 0)));
	// The far edges are excluded: x runs from 0 up to but not including 10, while the corner at
	// the origin belongs to the rectangle.
	EXPECT_FALSE(rect.has_point(Vector2(10, 2)));
	EXPECT_TRUE(rect.intersects(Rect2(9, 4, 5, 5)));
	EXPECT_FALSE(rect.intersects(Rect2(10, 0, 5, 5))); // touching edge
	EXPECT_FLOAT_EQ(rect.get_area(), 50);

	// Alpha is in the top byte, then red, green and blue. The blue part 0.5 * 255 = 127.5 is cut
	// to 0x7F, not rounded up to 0x80.
	EXPECT_EQ(Color(1, 0, 0.5f, 1).to_argb32(), 0xFFFF007Fu);
	// Components are clamped before packing. Otherwise the 2 and the -1 could spill into
	// neighbouring bytes.
	EXPECT_EQ(Color(2, -1, 0, 0).to_argb32(), 0x00FF0000u);
}

TEST(Geometry, Transform2D) {
	// The rotation is applied before the offset: (1, 0) turns to (0, 1) and then moves to (10, 1).
	Transform2D t(float(M_PI / 2), Vector2(10, 0));
	Vector2 p = t.xform(Vector2(1, 0));
	EXPECT_NEAR(p.x, 10, 1e-5);
	EXPECT_NEAR(p.y, 1, 1e-5);
	Vector2 back = t.xform_inv(p);
	EXPECT_NEAR(back.x, 1, 1e-5);
	EXPECT_NEAR(back.y, 0, 1e-5);
	EXPECT_NEAR(t.get_rotation(), M_PI / 2, 1e-6);

	// The arguments are the x axis (2, 1), the y axis (0, 3) and the origin (4, 5). The
	// determinant is 2 * 3 - 1 * 0 = 6, so an inverse exists even though the axes are not
	// perpendicular.
	Transform2D skew(2, 1, 0, 3, 4, 5);
	Transform2D id = skew.affine_inverse() * skew;
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(id.elements[i].x, Transform2D().elements[i].x, 1e-6);
		EXPECT_NEAR(id.elements[i].y, Transform2D().elements[i].y, 1e-6);
	}
	// In a product the right-hand transform acts first. Here t takes (1, 1) to about (9, 1), and
	// skew takes that to about (22, 17).
	Vector2 q = (skew * t).xform(Vector2(1, 1));
	Vector2 q2 = skew.xform(t.xform(Vector2(1, 1)));
	EXPECT_NEAR(q.x, q2.x, 1e-4);
	EXPECT_NEAR(q.y, q2.y, 1e-4);

	Transform2D flipped(-2, 0, 0, 3, 0, 0);
	// A mirrored basis decomposes as the engine does it: rotation from x, the sign on y.
	EXPECT_TRUE(flipped.get_scale() == Vector2(2, -3));
	EXPECT_NEAR(flipped.get_rotation(), float(M_PI), 1e-6);
	EXPECT_TRUE(Transform2D().scaled(Vector2(2, 3)) == Transform2D(2, 0, 0, 3, 0, 0));
	// Scaling also acts on the origin, not only on the axes, so (1, 1) moves to (2, 3). The
	// rotation below treats the origin the same way.
	EXPECT_TRUE(Transform2D(0, Vector2(1, 1)).scaled(Vector2(2, 3)).get_origin() == Vector2(2, 3));
	Vector2 o = Transform2D(0, Vector2(1, 0)).rotated(float(M_PI)).get_origin();
	EXPECT_NEAR(o.x, -1, 1e-6);
	Transform2D moved;
	moved.set_origin(Vector2(7, 8));
	EXPECT_TRUE(moved.get_origin() == Vector2(7, 8));
	// Both axes are (1, 1), so the determinant is 0. The result is all zeros instead of infinities
	// from a division by zero.
	EXPECT_TRUE(Transform2D(1, 1, 1, 1, 0, 0).affine_inverse() == Transform2D(0, 0, 0, 0, 0, 0)); // singular
}

// ---------------------------------------------------------------- objects

// A tiny object registry standing in for the engine's.
struct FakeObjects {
	struct Obj {
		uint64_t id;
		bool counted;
		int refs;
	};
	// Objects that count as alive, by id. Erasing an entry simulates a freed object while the Obj
	// itself stays valid as a fixture member, so the test can go on checking its address and
	// count.
	std::map<uint64_t, Obj *> live;
	int references = 0, unreferences = 0;
};
// The hook lambdas capture nothing, so they reach the current fixture's registry through this
// pointer. It is set in SetUp and cleared in TearDown.
FakeObjects *g_fake = nullptr;

// The hooks are per library copy, and in a full test binary the runtime may
// have installed its own: always put the previous table back.
class SavedHooks {
	// The member initializer copies the current table before the constructor body resets it.
	// Reversing that order would save the empty table and lose the real one.
	detail::ObjectHooks saved = detail::object_hooks();

public:
	SavedHooks() { detail::object_hooks() = detail::ObjectHooks(); }
	~SavedHooks() { detail::object_hooks() = saved; }
};

class ObjectHooksTest : public ::testing::Test {
protected:
	// Declared first, so it is built before the other members and destroyed after them. SetUp runs
	// later and fills the table this guard has just emptied.
	SavedHooks saved_hooks;
	FakeObjects fake;
	// One object that is not reference counted, and one that is and starts with a single
	// reference, as if some outside owner held it.
	FakeObjects::Obj node{7, false, 0}, resource{9, true, 1};

	void SetUp() override {
		g_fake = &fake;
		fake.live[node.id] = &node;
		fake.live[resource.id] = &resource;
		auto &h = detail::object_hooks();
		h.get_instance_id = [](void *o) { return static_cast<FakeObjects::Obj *>(o)->id; };
		// Returns null for an id that is no longer registered, which is how a Variant can notice
		// that its object is gone.
		h.from_instance_id = [](uint64_t id) -> void * {
			auto it = g_fake->live.find(id);
			return it == g_fake->live.end() ? nullptr : it->second;
		};
		h.to_string = [](void *o) { return "[Fake:" + String::num_int64(int64_t(static_cast<FakeObjects::Obj *>(o)->id)) + "]"; };
		// The return value says whether a reference was really taken, and with it whether one has
		// to be given back later.
		h.reference = [](void *o) {
			auto *obj = static_cast<FakeObjects::Obj *>(o);
			if (obj->counted) {
				obj->refs++;
				g_fake->references++;
			}
			return obj->counted;
		};
		// There is no check of counted here, on purpose of the tests below: a wrong release on
		// node would push its count to -1 and be caught.
		h.unreference = [](void *o) {
			static_cast<FakeObjects::Obj *>(o)->refs--;
			g_fake->unreferences++;
		};
	}
	void TearDown() override { g_fake = nullptr; }
};

TEST_F(ObjectHooksTest, FreedObjectReadsAsNull) {
	Variant v = Variant::from_object(&node);
	EXPECT_EQ(v.get_type(), Variant::OBJECT);
	EXPECT_EQ(v.object_id(), 7u);
	EXPECT_EQ(v.as_object(), &node);
	EXPECT_EQ(String(v), "[Fake:7]");
	EXPECT_TRUE(bool(v));
	fake.live.erase(node.id); // freed behind the Variant's back
	EXPECT_EQ(v.as_object(), nullptr);
	EXPECT_EQ(String(v), "[Object:null]");
	EXPECT_FALSE(bool(v));
	// The id is remembered by the Variant itself, so it can still be read after the object is
	// gone.
	EXPECT_EQ(v.object_id(), 7u);

	Variant null_obj = Variant::from_object(nullptr);
	// A null object is still of type OBJECT and not NIL, although it converts to false.
	EXPECT_EQ(null_obj.get_type(), Variant::OBJECT);
	EXPECT_EQ(String(null_obj), "[Object:null]");
	EXPECT_FALSE(bool(null_obj));
	EXPECT_EQ(Variant(5).as_object(), nullptr);
	EXPECT_EQ(Variant(5).object_id(), 0u);
}

TEST_F(ObjectHooksTest, ReferenceTakenAndReleased) {
	{
		Variant v = Variant::from_object(&resource);
		EXPECT_EQ(resource.refs, 2);
		Variant copy = v;
		EXPECT_EQ(resource.refs, 3);
		// A move hands over the reference already held, so the count stays at 3 and the emptied
		// source has nothing to release.
		Variant moved = std::move(copy);
		EXPECT_EQ(resource.refs, 3);
		EXPECT_TRUE(moved == v);
		Array holder = Array::make(v);
		EXPECT_EQ(resource.refs, 4);
		holder.clear();
		EXPECT_EQ(resource.refs, 3);
		v = 5; // reassignment releases
		// What is left is the starting reference and the one held by moved; leaving the block
		// releases the latter and brings the count back to 1.
		EXPECT_EQ(resource.refs, 2);
	}
	EXPECT_EQ(resource.refs, 1);

	{
		Variant n = Variant::from_object(&node);
		Variant n2 = n;
		EXPECT_TRUE(n == n2);
		// The temporary takes and drops a reference to resource within this one statement, so the
		// count is 1 again at the check after the block.
		EXPECT_FALSE(n == Variant::from_object(&resource));
	}
	EXPECT_EQ(resource.refs, 1);
	EXPECT_EQ(node.refs, 0); // never released: it was never counted
	// Each reference taken was given back. This also catches an extra take and an extra release
	// that the counts above might not show separately.
	EXPECT_EQ(fake.unreferences, fake.references);
}

TEST(ObjectWithoutHooks, FaceValue) {
	// Empties the hook table for this test. It is declared before v so that v is destroyed first,
	// while the table is still empty; in the other order restored hooks could be handed a pointer
	// to a plain int.
	SavedHooks none;
	int dummy = 0;
	Variant v = Variant::from_object(&dummy);
	// With no hook to look up an id, the stored pointer is returned as it was given and the id
	// reads as 0.
	EXPECT_EQ(v.as_object(), &dummy);
	EXPECT_EQ(v.object_id(), 0u);
	EXPECT_EQ(String(v), "[Object:0]");
	EXPECT_TRUE(bool(v));
}

} // namespace
