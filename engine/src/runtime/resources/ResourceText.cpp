/*
 * Splits a bracketed text file into headings and properties in one forward pass, one item per call
 * to next(). A value is read in two steps: scan_value finds where its text ends, without
 * understanding it, and parse_value gives that text to str_to_var along with the installed hook.
 * The position, the line counter and the error are shared state, so code that steps over a line
 * end must also count it. After the first failure next() answers FAILED and reads nothing more.
 */
#include "runtime/resources/ResourceText.hpp"

#include <cstdlib>

namespace eng {

namespace {
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// A carriage return counts as inline space, so a line ending in CR LF still ends at the line feed.
bool is_inline_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_opening(char c) { return c == '(' || c == '[' || c == '{'; }
bool is_closing(char c) { return c == ')' || c == ']' || c == '}'; }

std::string shown(char c) {
    if (c == '\0') return "the end of the file";
    if (c == '\n') return "the end of the line";
    return std::string("'") + c + "'";
}
} // namespace

// When a name is repeated, the first one in the file wins. The pointer refers into attrs, so it
// lasts only as long as the heading's current content.
const Variant *TextHeading::attr(const std::string &name) const {
    for (const auto &a : attrs)
        if (a.first == name) return &a.second;
    return nullptr;
}

bool ResourceTextReader::fail(int line, const std::string &message) {
    // The first error is kept, so callers further up may fail again without hiding the cause.
    if (failed_) return false;
    failed_ = true;
    error_ = where(line) + ": " + message;
    return false;
}

void ResourceTextReader::skip_inline_space() {
    while (!at_end() && is_inline_space(s_[pos_])) ++pos_;
}

// A comment is skipped up to its line end but not past it, which leaves the '\n' branch to count
// the line.
void ResourceTextReader::skip_blank() {
    while (!at_end()) {
        char c = s_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (is_inline_space(c)) {
            ++pos_;
        } else if (c == ';') {
            while (!at_end() && s_[pos_] != '\n') ++pos_;
        } else {
            return;
        }
    }
}

ResourceTextReader::Item ResourceTextReader::next() {
    if (failed_) return FAILED;
    skip_blank();
    if (at_end()) return END;
    // Saved before the item is read, because a value that spans lines moves line_ on while line()
    // must name where the item began.
    item_line_ = line_;
    Item item = peek() == '[' ? read_heading() : read_property();
    return failed_ ? FAILED : item;
}

ResourceTextReader::Item ResourceTextReader::read_heading() {
    // The same object is reused, so a reference taken from heading() changes at the next heading.
    heading_ = TextHeading();
    heading_.line = item_line_;
    ++pos_; // '['
    skip_inline_space();
    size_t start = pos_;
    while (!at_end() && is_word_char(s_[pos_])) ++pos_;
    heading_.tag = s_.substr(start, pos_ - start);
    if (heading_.tag.empty()) {
        fail(line_, "Expected a section name after '['");
        return FAILED;
    }
    while (true) {
        skip_inline_space();
        char c = peek();
        if (c == ']') {
            ++pos_;
            break;
        }
        // A line end between attributes is an error, while one inside a bracketed value is
        // consumed by scan_value and allowed.
        if (c == '\0' || c == '\n') {
            fail(line_, "Expected ']'");
            return FAILED;
        }
        start = pos_;
        while (!at_end() && is_word_char(s_[pos_])) ++pos_;
        std::string name = s_.substr(start, pos_ - start);
        if (name.empty()) {
            fail(line_, "Unexpected " + shown(c) + " in the [" + heading_.tag + "] heading");
            return FAILED;
        }
        skip_inline_space();
        if (peek() != '=') {
            fail(line_, "Expected '=' after '" + name + "'");
            return FAILED;
        }
        ++pos_;
        skip_inline_space();
        std::string text;
        int value_line = line_;
        if (!scan_value(true, text, value_line)) return FAILED;
        // In `[node name=]` the scan stops at once on the ']' and leaves the text empty.
        if (text.empty()) {
            fail(value_line, "Expected a value for '" + name + "'");
            return FAILED;
        }
        Variant v;
        if (!parse_value(text, value_line, v)) return FAILED;
        heading_.attrs.emplace_back(name, v);
    }
    skip_inline_space();
    if (!at_end() && peek() != '\n' && peek() != ';') {
        fail(line_, "Unexpected " + shown(peek()) + " after the [" + heading_.tag + "] heading");
        return FAILED;
    }
    return HEADING;
}

ResourceTextReader::Item ResourceTextReader::read_property() {
    // The key runs to '=', a space or the line end, so it may hold characters such as '/' that a
    // heading's names may not.
    size_t start = pos_;
    while (!at_end() && s_[pos_] != '=' && s_[pos_] != '\n' && !is_inline_space(s_[pos_])) ++pos_;
    key_ = s_.substr(start, pos_ - start);
    if (key_.empty()) {
        fail(line_, "Expected a property name");
        return FAILED;
    }
    skip_inline_space();
    if (peek() != '=') {
        fail(line_, "Expected '=' after '" + key_ + "'");
        return FAILED;
    }
    ++pos_;
    skip_inline_space();
    std::string text;
    int value_line = line_;
    if (!scan_value(false, text, value_line)) return FAILED;
    // Blank text counts as missing too: in `key = ; note` the comment has become spaces.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        fail(value_line, "Expected a value for '" + key_ + "'");
        return FAILED;
    }
    if (!parse_value(text, value_line, value_)) return FAILED;
    return PROPERTY;
}

// Finds where a value ends: a line end outside brackets and strings (a property), or also a space
// or the closing ']' (a heading attribute). Comments inside become spaces.
bool ResourceTextReader::scan_value(bool in_heading, std::string &out, int &start_line) {
    start_line = line_;
    int depth = 0;
    bool in_string = false;
    int string_line = line_;
    while (!at_end()) {
        char c = s_[pos_];
        if (in_string) {
            out += c;
            ++pos_;
            if (c == '\n') ++line_;
            // The character after a backslash is taken along with it, so `\"` does not close the
            // string.
            if (c == '\\' && !at_end()) {
                if (s_[pos_] == '\n') ++line_;
                out += s_[pos_++];
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
            string_line = line_;
            out += c;
            ++pos_;
            continue;
        }
        // Line ends are left to the branch below, so the text keeps as many lines as the file and
        // the parser's line numbers still fit.
        if (c == ';') {
            while (!at_end() && s_[pos_] != '\n') {
                out += ' ';
                ++pos_;
            }
            continue;
        }
        if (c == '\n') {
            // The line end is left unread, for skip_blank to count.
            if (depth == 0) break;
            out += c;
            ++line_;
            ++pos_;
            continue;
        }
        // In `groups=["a", "b"]]` the inner space and first ']' are at depth 1 and belong to the
        // value; the second ']' is at depth 0 and ends it.
        if (in_heading && depth == 0 && (is_inline_space(c) || c == ']')) break;
        if (is_opening(c)) ++depth;
        else if (is_closing(c) && depth > 0) --depth;
        out += c;
        ++pos_;
    }
    if (in_string) return fail(string_line, "Unterminated string");
    if (depth > 0) return fail(start_line, "Unterminated value: a bracket opened here is never closed");
    return true;
}

bool ResourceTextReader::parse_value(const std::string &text, int start_line, Variant &out) {
    std::string err;
    // A reason left by an earlier value must not be reported for this one.
    hook_error_.clear();
    if (str_to_var(text, out, &err, hook_)) return true;
    // The parser counts lines from the value's start; the file's line is what a reader needs.
    int line = start_line;
    size_t at = err.rfind(" (line ");
    if (at != std::string::npos) {
        line = start_line + std::atoi(err.c_str() + at + 7) - 1;
        err.erase(at);
    }
    // The hook's reason replaces the parser's wording, but the line worked out above stays.
    if (!hook_error_.empty()) err = hook_error_;
    return fail(line, err);
}

} // namespace eng
