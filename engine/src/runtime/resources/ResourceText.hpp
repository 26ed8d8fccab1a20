#pragma once
// The engine's bracketed text files (text scenes, NativeScript and library resources): section
// headings `[tag key=value ...]`, property lines `key = value` whose values may span lines, and
// `;` comments. Values are read by the engine's value text parser; errors name the file and line.

#include "runtime/VariantText.hpp"

#include <string>
#include <utility>
#include <vector>

namespace eng {

struct TextHeading {
    std::string tag;
    std::vector<std::pair<std::string, Variant>> attrs;
    int line = 0;

    const Variant *attr(const std::string &name) const; // null when absent
};

class ResourceTextReader {
public:
    enum Item { END, HEADING, PROPERTY, FAILED };

    ResourceTextReader(const std::string &text, const std::string &path) : s_(text), path_(path) {}

    // Builds the values of constructor-like words (`ExtResource( 1 )`); a hook that fails may
    // leave a precise reason with hook_failed().
    void set_hook(VariantConstructorHook hook) { hook_ = std::move(hook); }
    void hook_failed(const std::string &why) { hook_error_ = why; }

    Item next();
    const TextHeading &heading() const { return heading_; }
    const std::string &key() const { return key_; }
    const Variant &value() const { return value_; }
    int line() const { return item_line_; }

    // Stops the reading with "path:line: message"; answers false.
    bool fail(int line, const std::string &message);
    bool failed() const { return failed_; }
    const std::string &error() const { return error_; }
    const std::string &path() const { return path_; }
    std::string where(int line) const { return path_ + ":" + std::to_string(line); }

private:
    const std::string &s_;
    std::string path_;
    VariantConstructorHook hook_;
    std::string hook_error_;
    size_t pos_ = 0;
    int line_ = 1;
    int item_line_ = 0;
    bool failed_ = false;
    std::string error_;
    TextHeading heading_;
    std::string key_;
    Variant value_;

    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool at_end() const { return pos_ >= s_.size(); }
    void skip_blank();          // whitespace, line ends and comments
    void skip_inline_space();   // spaces and tabs
    Item read_heading();
    Item read_property();
    bool scan_value(bool in_heading, std::string &out, int &start_line);
    bool parse_value(const std::string &text, int start_line, Variant &out);
};

} // namespace eng
