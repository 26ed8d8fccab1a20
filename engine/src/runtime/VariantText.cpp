/*
 * Turns Variants into text and reads such text back. On the way out, var_to_str lets Writer walk
 * the value recursively and append to one string; a value that holds itself or nests too deep
 * becomes null and is logged. On the way in, str_to_var runs a recursive-descent Parser that moves
 * a single position over the text and gives up at the first failure, which is reported with its
 * line and column. Both directions count nesting against kVariantTextMaxDepth in the same way.
 * Constructor names the parser does not know are passed to the caller's hook.
 */
#include "runtime/VariantText.hpp"

#include "runtime/Log.hpp"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace eng {

using godot::PoolColorArray;
using godot::PoolIntArray;
using godot::PoolRealArray;
using godot::PoolStringArray;
using godot::PoolVector2Array;

// ---- writing ----

namespace {

// With mark_real set, 2.0 is written "2.0", while 1e+30 stays as it is because its exponent
// already makes the parser read a real.
void put_real(std::string &out, double d, bool mark_real) {
    if (std::isnan(d)) {
        out += "nan"; // the sign of a NaN carries nothing a reader could use
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-inf" : "inf";
        return;
    }
    // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
    // the error code of to_chars is not looked at.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), d); // shortest text that reads back to the same bits
    std::string s(buf, r.ptr);
    // A bare "1" would read back as an int; inside a constructor every argument is a real anyway.
    if (mark_real && s.find_first_of(".e") == std::string::npos) s += ".0";
    out += s;
}

// A whole component such as 3.0f is written "3". The parser reads that as an int, which numbers()
// accepts just like a real.
void put_component(std::string &out, float f) {
    if (std::isnan(f) || std::isinf(f)) {
        put_real(out, double(f), false);
        return;
    }
    char buf[64];
    // Shortest for the float itself, so that 0.1f is written "0.1" rather than its double expansion.
    auto r = std::to_chars(buf, buf + sizeof(buf), f);
    out.append(buf, r.ptr);
}

// These five escapes are exactly the ones string_literal understands, so a new one has to be added
// in both places. Other bytes are copied unchanged.
void put_string(std::string &out, const std::string &s) {
    out += '"';
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    out += '"';
}

void put_components(std::string &out, const char *name, std::initializer_list<float> values) {
    out += name;
    out += "( ";
    bool first = true;
    for (float v : values) {
        if (!first) out += ", ";
        first = false;
        put_component(out, v);
    }
    out += " )";
}

// Ends a list opened with "( " or "[ ": an empty one reads "[ ]" rather than "[  ]".
void close_list(std::string &out, bool empty, const char *closing) {
    if (empty) out.pop_back();
    out += closing;
}

// The two lists are a stack of the containers around the current value, not a record of everything
// seen. An array that appears twice side by side is therefore written out twice; only one found
// inside itself is refused.
struct Writer {
    std::string out;
    // The containers being written, so that one holding itself ends as null instead of looping.
    std::vector<Array> arrays;
    std::vector<Dictionary> dicts;
    bool reported = false;

    // Logs the first refusal of a call only, but appends null for each one, so the surrounding
    // list or dictionary stays well formed.
    void refuse(const char *why) {
        if (!reported) Log::error(std::string("var_to_str: ") + why + "; written as null.");
        reported = true;
        out += "null";
    }

    bool open_array(const Array &a) {
        // A linear search is enough here, because the depth limit in write also bounds how many
        // containers can be open at once.
        for (const Array &p : arrays)
            if (p.is_same(a)) return false;
        return true;
    }
    bool open_dict(const Dictionary &d) {
        for (const Dictionary &p : dicts)
            if (p.is_same(d)) return false;
        return true;
    }

    // True for the types written as a container or a constructor call, which the parser counts as
    // a level. NodePath is among them although it holds just a string; objects are not, since they
    // are written as a plain null.
    static bool nests(Variant::Type t) {
        return t != Variant::NIL && t != Variant::BOOL && t != Variant::INT && t != Variant::REAL &&
               t != Variant::STRING && t != Variant::OBJECT;
    }

    // The top value has depth 0. With a limit of 4, containers at depths 0 to 2 are written and
    // one at depth 3 becomes null, while a number or string at depth 3 is still written.
    void write(const Variant &v, int depth) {
        // The parser counts constructors as levels too, so they stop at the same depth as containers.
        if (nests(v.get_type()) && depth + 1 >= kVariantTextMaxDepth) return refuse("values nest too deep");
        switch (v.get_type()) {
            case Variant::BOOL: out += bool(v) ? "true" : "false"; return;
            case Variant::INT: out += std::to_string(int64_t(v)); return;
            case Variant::REAL: put_real(out, double(v), true); return;
            case Variant::STRING: put_string(out, String(v).std_str()); return;
            case Variant::VECTOR2: {
                Vector2 p = v;
                put_components(out, "Vector2", {p.x, p.y});
                return;
            }
            case Variant::VECTOR3: {
                Vector3 p = v;
                put_components(out, "Vector3", {p.x, p.y, p.z});
                return;
            }
            case Variant::RECT2: {
                Rect2 r = v;
                put_components(out, "Rect2", {r.position.x, r.position.y, r.size.x, r.size.y});
                return;
            }
            case Variant::COLOR: {
                Color c = v;
                put_components(out, "Color", {c.r, c.g, c.b, c.a});
                return;
            }
            case Variant::TRANSFORM2D: {
                Transform2D t = v;
                // Six numbers, vector by vector with x before y; construct passes them to the
                // Transform2D constructor in this same order.
                put_components(out, "Transform2D",
                               {t.elements[0].x, t.elements[0].y, t.elements[1].x, t.elements[1].y,
                                t.elements[2].x, t.elements[2].y});
                return;
            }
            case Variant::NODE_PATH:
                out += "NodePath(";
                put_string(out, String(NodePath(v)).std_str());
                out += ")";
                return;
            case Variant::ARRAY: {
                Array a = v;
                if (!open_array(a)) return refuse("an array holds itself");
                // Pushed before the elements are written so that they can be compared with it, and
                // popped afterwards so that a later sibling may refer to the same array.
                arrays.push_back(a);
                out += "[ ";
                for (int i = 0; i < a.size(); ++i) {
                    if (i) out += ", ";
                    write(a[i], depth + 1);
                }
                close_list(out, a.empty(), " ]");
                arrays.pop_back();
                return;
            }
            case Variant::DICTIONARY: {
                Dictionary d = v;
                if (!open_dict(d)) return refuse("a dictionary holds itself");
                dicts.push_back(d);
                out += "{ ";
                Array keys = d.keys();
                for (int i = 0; i < keys.size(); ++i) {
                    if (i) out += ", ";
                    // Keys take the same path as values, so their type survives: the int key 1 is
                    // written bare and the string key "1" in quotes. A container used as a key
                    // counts as a level too.
                    write(keys[i], depth + 1);
                    out += ": ";
                    write(d.get(keys[i]), depth + 1);
                }
                close_list(out, d.empty(), " }");
                dicts.pop_back();
                return;
            }
            case Variant::POOL_INT_ARRAY: {
                PoolIntArray p = v;
                out += "PoolIntArray( ";
                for (int i = 0; i < p.size(); ++i) {
                    if (i) out += ", ";
                    out += std::to_string(p[i]);
                }
                close_list(out, p.empty(), " )");
                return;
            }
            case Variant::POOL_REAL_ARRAY: {
                PoolRealArray p = v;
                out += "PoolRealArray( ";
                for (int i = 0; i < p.size(); ++i) {
                    if (i) out += ", ";
                    put_component(out, p[i]);
                }
                close_list(out, p.empty(), " )");
                return;
            }
            case Variant::POOL_STRING_ARRAY: {
                PoolStringArray p = v;
                out += "PoolStringArray( ";
                for (int i = 0; i < p.size(); ++i) {
                    if (i) out += ", ";
                    put_string(out, p[i].std_str());
                }
                close_list(out, p.empty(), " )");
                return;
            }
            case Variant::POOL_VECTOR2_ARRAY: {
                PoolVector2Array p = v;
                // The points are flattened: (1, 2) and (3, 4) give "PoolVector2Array( 1, 2, 3, 4
                // )", and construct pairs the numbers up again.
                out += "PoolVector2Array( ";
                for (int i = 0; i < p.size(); ++i) {
                    if (i) out += ", ";
                    put_component(out, p[i].x);
                    out += ", ";
                    put_component(out, p[i].y);
                }
                close_list(out, p.empty(), " )");
                return;
            }
            case Variant::POOL_COLOR_ARRAY: {
                PoolColorArray p = v;
                out += "PoolColorArray( ";
                for (int i = 0; i < p.size(); ++i) {
                    if (i) out += ", ";
                    Color c = p[i];
                    // The channel order r, g, b, a has to match the one in which construct
                    // regroups the numbers by four.
                    const float ch[] = {c.r, c.g, c.b, c.a};
                    for (int k = 0; k < 4; ++k) {
                        if (k) out += ", ";
                        put_component(out, ch[k]);
                    }
                }
                close_list(out, p.empty(), " )");
                return;
            }
            default:
                // Nil, objects (a save never holds live ones) and the kinds this runtime has no values of.
                out += "null";
                return;
        }
    }
};

} // namespace

std::string var_to_str(const Variant &value) {
    Writer w;
    w.write(value, 0);
    // The explicit move is needed because w.out is a member; a plain return would copy the whole
    // text.
    return std::move(w.out);
}

// ---- parsing ----

namespace {

// These tests compare characters directly, so they do not depend on the locale, and bytes outside
// ASCII belong to none of the classes.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }

// Each reading method starts at pos_ and, on success, leaves it just past what it consumed. On
// failure it records the error and returns false, and its callers must return false at once,
// without reading on or recording another error.
class Parser {
public:
    Parser(const std::string &text, const VariantConstructorHook &hook) : s_(text), hook_(hook) {}

    bool parse_all(Variant &out) {
        if (!value(out, 0)) return false;
        skip_space();
        // The value has already been stored in out by now: for "1 2" the call fails although out
        // holds 1.
        if (pos_ < s_.size()) return fail("Unexpected text after the value");
        return true;
    }

    std::string error() const {
        // Line and column of the failure, both from 1, so that a hand-edited file can be fixed.
        size_t line = 1, col = 1;
        for (size_t i = 0; i < err_pos_ && i < s_.size(); ++i) {
            if (s_[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        return err_ + " (line " + std::to_string(line) + ", column " + std::to_string(col) + ")";
    }

private:
    // Both references point at the arguments of str_to_var, which outlive the parser; it must not
    // be kept beyond that call.
    const std::string &s_;
    const VariantConstructorHook &hook_;
    size_t pos_ = 0;
    std::string err_;
    size_t err_pos_ = 0;

    bool fail(const std::string &what) { return fail_at(pos_, what); }
    // Takes its own position so that an error can point at the start of a token, for example the
    // opening quote of an unterminated string, after pos_ has moved on.
    bool fail_at(size_t at, const std::string &what) {
        err_ = what;
        err_pos_ = at;
        return false;
    }

    // The end of the text reads as a zero character, so callers may compare with a bracket without
    // a bounds check. A zero byte inside the text looks the same, which is why at_end is a
    // separate test.
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool at_end() const { return pos_ >= s_.size(); }
    void skip_space() {
        while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
    }
    bool expect(char c) {
        skip_space();
        if (at_end()) return fail(std::string("Expected '") + c + "', found the end of the text");
        if (peek() != c) return fail(std::string("Expected '") + c + "'");
        ++pos_;
        return true;
    }

    // The first character alone decides which kind of value follows, so no method has to back up
    // and try another. "-inf" arrives in number through its minus sign, whereas a plain "inf" is
    // handled by word.
    bool value(Variant &out, int depth) {
        skip_space();
        if (at_end()) return fail("Expected a value, found the end of the text");
        char c = peek();
        if (c == '"') {
            std::string str;
            if (!string_literal(str)) return false;
            out = Variant(String(str));
            return true;
        }
        if (c == '[') return array(out, depth);
        if (c == '{') return dictionary(out, depth);
        if (is_digit(c) || c == '-') return number(out);
        if (is_ident_start(c)) return word(out, depth);
        return fail(std::string("Unexpected character '") + c + "'");
    }

    // A container or constructor at depth d is nesting level d + 1; the writer stops at the same level.
    bool enter(int depth) {
        // This also bounds the C++ recursion; without it a long run of "[" would use up the stack.
        if (depth + 1 >= kVariantTextMaxDepth) return fail("Values nest too deep");
        return true;
    }

    bool string_literal(std::string &out) {
        size_t start = pos_;
        ++pos_; // the opening quote
        while (true) {
            if (at_end()) return fail_at(start, "Unterminated string");
            char c = s_[pos_++];
            if (c == '"') return true;
            // Only the quote and the backslash are special, so a raw line break inside a string is
            // accepted, although the writer emits it as an escape.
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_end()) return fail_at(start, "Unterminated string");
            char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                // pos_ is already past the backslash and the letter, so two back is the backslash.
                default: return fail_at(pos_ - 2, std::string("Unknown escape '\\") + e + "' in a string");
            }
        }
    }

    bool number(Variant &out) {
        size_t start = pos_;
        size_t i = pos_;
        if (s_[i] == '-') ++i;
        // For a lone "-" the index equals the text's length, which compare allows; it then finds
        // no match and the digit check reports the error. The look at the following character
        // keeps "-info" from being read as an infinity.
        if (s_.compare(i, 3, "inf") == 0 && (i + 3 >= s_.size() || !is_ident_char(s_[i + 3]))) {
            pos_ = i + 3;
            out = Variant(s_[start] == '-' ? -INFINITY : INFINITY);
            return true;
        }
        if (i >= s_.size() || !is_digit(s_[i])) return fail("Expected a digit");
        bool real = false;
        // The scan only finds where the number ends and leaves the exact form to from_chars.
        // "1.2.3" is taken whole, from_chars stops after "1.2", and r.ptr != last rejects it. A
        // sign belongs to the number only straight after an e, so "1-2" ends at the 1.
        while (i < s_.size()) {
            char c = s_[i];
            if (is_digit(c)) {
                ++i;
            } else if (c == '.' || c == 'e' || c == 'E') {
                real = true;
                ++i;
            } else if ((c == '+' || c == '-') && (s_[i - 1] == 'e' || s_[i - 1] == 'E')) {
                ++i;
            } else {
                break;
            }
        }
        // Without this, "12abc" would yield 12 and the complaint would come later, about a missing
        // comma or extra text.
        if (i < s_.size() && is_ident_start(s_[i])) return fail_at(i, "Malformed number");
        const char *first = s_.data() + start;
        const char *last = s_.data() + i;
        // The spelling picks the type: "1" becomes an int and "1.0" a real, matching what put_real
        // writes. An integer too large for 64 bits is an error and does not fall back to a real.
        if (real) {
            double d = 0;
            auto r = std::from_chars(first, last, d);
            if (r.ec == std::errc::result_out_of_range) return fail_at(start, "Number out of range");
            if (r.ec != std::errc() || r.ptr != last) return fail_at(start, "Malformed number");
            out = Variant(d);
        } else {
            int64_t n = 0;
            auto r = std::from_chars(first, last, n);
            if (r.ec == std::errc::result_out_of_range) return fail_at(start, "Integer out of range");
            if (r.ec != std::errc() || r.ptr != last) return fail_at(start, "Malformed number");
            out = Variant(n);
        }
        pos_ = i;
        return true;
    }

    bool array(Variant &out, int depth) {
        if (!enter(depth)) return false;
        ++pos_; // '['
        Array a;
        skip_space();
        // The empty list is handled before the loop, so inside it a value must follow every comma:
        // "[1, ]" fails on the bracket. dictionary and arguments are built the same way.
        if (peek() == ']') {
            ++pos_;
            out = Variant(a);
            return true;
        }
        while (true) {
            Variant item;
            if (!value(item, depth + 1)) return false;
            a.append(item);
            skip_space();
            if (at_end()) return fail("Expected ',' or ']', found the end of the text");
            char c = s_[pos_++];
            if (c == ']') break;
            if (c != ',') return fail_at(pos_ - 1, "Expected ',' or ']'");
        }
        out = Variant(a);
        return true;
    }

    bool dictionary(Variant &out, int depth) {
        if (!enter(depth)) return false;
        ++pos_; // '{'
        Dictionary d;
        skip_space();
        if (peek() == '}') {
            ++pos_;
            out = Variant(d);
            return true;
        }
        while (true) {
            Variant key, val;
            if (!value(key, depth + 1)) return false;
            if (!expect(':')) return false;
            if (!value(val, depth + 1)) return false;
            // When a key appears twice, the later value replaces the earlier one.
            d[key] = val;
            skip_space();
            if (at_end()) return fail("Expected ',' or '}', found the end of the text");
            char c = s_[pos_++];
            if (c == '}') break;
            if (c != ',') return fail_at(pos_ - 1, "Expected ',' or '}'");
        }
        out = Variant(d);
        return true;
    }

    // `( a, b )` after a constructor name: any values, checked by the constructor.
    bool arguments(Array &args, int depth) {
        if (!expect('(')) return false;
        skip_space();
        if (peek() == ')') {
            ++pos_;
            return true;
        }
        while (true) {
            Variant item;
            // Arguments are one level deeper than their constructor, just as elements are one
            // deeper than their array.
            if (!value(item, depth + 1)) return false;
            args.append(item);
            skip_space();
            if (at_end()) return fail("Expected ',' or ')', found the end of the text");
            char c = s_[pos_++];
            if (c == ')') return true;
            if (c != ',') return fail_at(pos_ - 1, "Expected ',' or ')'");
        }
    }

    // Components are floats; a double past their range becomes an infinity instead of undefined behaviour.
    static float to_component(double d) {
        // Infinities and NaN fail the isfinite test and go through the plain cast, which carries
        // them over. A finite 1e39 exceeds FLT_MAX and becomes an infinity.
        if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) return d > 0 ? INFINITY : -INFINITY;
        return float(d);
    }

    static bool is_number(const Variant &v) { return v.get_type() == Variant::INT || v.get_type() == Variant::REAL; }

    // Appends exactly one float per argument, so after a successful call the callers may index out
    // by the argument count they have checked. A failure is reported at the constructor's name,
    // not at the offending argument.
    bool numbers(const std::string &name, const Array &args, size_t at, std::vector<float> &out) {
        for (int i = 0; i < args.size(); ++i) {
            if (!is_number(args[i])) return fail_at(at, name + " takes numbers");
            out.push_back(to_component(double(args[i])));
        }
        return true;
    }

    // The whole identifier is read before it is compared, so "nullable" is an unknown word and not
    // null with text left over.
    bool word(Variant &out, int depth) {
        size_t start = pos_;
        while (pos_ < s_.size() && is_ident_char(s_[pos_])) ++pos_;
        std::string name = s_.substr(start, pos_ - start);
        bool known = true;
        if (name == "null") out = Variant();
        else if (name == "true") out = Variant(true);
        else if (name == "false") out = Variant(false);
        else if (name == "inf") out = Variant(INFINITY);
        else if (name == "nan") out = Variant(NAN);
        else known = false;
        if (known) return true;

        skip_space();
        if (peek() != '(') return fail_at(start, "Unknown word '" + name + "'");
        // Checked only once a "(" shows that this is a constructor; words such as true or null are
        // not limited by depth, just as in the writer.
        if (!enter(depth)) return false;
        Array args;
        if (!arguments(args, depth)) return false;
        return construct(name, args, start, out);
    }

    bool construct(const std::string &name, const Array &args, size_t at, Variant &out) {
        // Used on the left of || so that a wrong count ends the branch before f is filled; the
        // fixed indexes into f below rely on that.
        auto count = [&](int n) {
            if (args.size() == n) return true;
            return fail_at(at, name + " takes " + std::to_string(n) + " arguments, got " + std::to_string(args.size()));
        };
        std::vector<float> f;
        if (name == "Vector2") {
            if (!count(2) || !numbers(name, args, at, f)) return false;
            out = Variant(Vector2(f[0], f[1]));
        } else if (name == "Vector3") {
            if (!count(3) || !numbers(name, args, at, f)) return false;
            out = Variant(Vector3(f[0], f[1], f[2]));
        } else if (name == "Rect2") {
            if (!count(4) || !numbers(name, args, at, f)) return false;
            out = Variant(Rect2(f[0], f[1], f[2], f[3]));
        } else if (name == "Color") {
            if (!count(4) || !numbers(name, args, at, f)) return false;
            out = Variant(Color(f[0], f[1], f[2], f[3]));
        } else if (name == "Transform2D") {
            if (!count(6) || !numbers(name, args, at, f)) return false;
            out = Variant(Transform2D(f[0], f[1], f[2], f[3], f[4], f[5]));
        } else if (name == "NodePath") {
            if (!count(1)) return false;
            if (args[0].get_type() != Variant::STRING) return fail_at(at, "NodePath takes a string");
            out = Variant(NodePath(String(args[0])));
        } else if (name == "PoolIntArray") {
            PoolIntArray p;
            for (int i = 0; i < args.size(); ++i) {
                if (args[i].get_type() != Variant::INT) return fail_at(at, "PoolIntArray takes integers");
                int64_t n = args[i];
                // Parsed integers have 64 bits but the elements are int, so 2147483648 is refused
                // here instead of being cut down by the cast.
                if (n < INT32_MIN || n > INT32_MAX) return fail_at(at, "PoolIntArray element out of range");
                p.append(int(n));
            }
            out = Variant(p);
        } else if (name == "PoolRealArray") {
            // No count is asked for: with no arguments f stays empty and the result is an empty
            // array.
            if (!numbers(name, args, at, f)) return false;
            PoolRealArray p;
            for (float x : f) p.append(x);
            out = Variant(p);
        } else if (name == "PoolStringArray") {
            PoolStringArray p;
            for (int i = 0; i < args.size(); ++i) {
                if (args[i].get_type() != Variant::STRING) return fail_at(at, "PoolStringArray takes strings");
                p.append(String(args[i]));
            }
            out = Variant(p);
        } else if (name == "PoolVector2Array") {
            // Has to come before the loop below, which reads f[i + 1]; with three numbers that
            // would run past the end.
            if (args.size() % 2) return fail_at(at, "PoolVector2Array takes pairs of numbers");
            if (!numbers(name, args, at, f)) return false;
            PoolVector2Array p;
            for (size_t i = 0; i < f.size(); i += 2) p.append(Vector2(f[i], f[i + 1]));
            out = Variant(p);
        } else if (name == "PoolColorArray") {
            if (args.size() % 4) return fail_at(at, "PoolColorArray takes groups of four numbers");
            if (!numbers(name, args, at, f)) return false;
            PoolColorArray p;
            for (size_t i = 0; i < f.size(); i += 4) p.append(Color(f[i], f[i + 1], f[i + 2], f[i + 3]));
            out = Variant(p);
        } else {
            // The hook is asked last, so it can add constructors but cannot replace a built-in
            // one.
            if (!hook_) return fail_at(at, "Unknown constructor '" + name + "'");
            // The hook fills a local value, so nothing it leaves behind on failure reaches out.
            Variant made;
            if (!hook_(name, args, made)) return fail_at(at, "Could not make '" + name + "'");
            out = made;
        }
        return true;
    }
};

} // namespace

// The error pointer may be null and is written only on failure. Callers should use out only when
// the result is true, since a failed parse may already have changed it.
bool str_to_var(const std::string &text, Variant &out, std::string *error, const VariantConstructorHook &hook) {
    Parser p(text, hook);
    if (p.parse_all(out)) return true;
    if (error) *error = p.error();
    return false;
}

} // namespace eng
