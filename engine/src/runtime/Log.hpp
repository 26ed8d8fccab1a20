#pragma once
// The engine log: every print, warning and engine error lands here, where tests can read it.

#include <String.hpp>

#include <string>
#include <vector>

namespace eng {

struct LogLine {
    enum Kind { PRINT, WARNING, ERROR } kind;
    std::string text;
};

class Log {
public:
    static void print(const std::string &text);
    static void warning(const std::string &text);
    static void error(const std::string &text);

    static const std::vector<LogLine> &lines();             // the newest lines: at most 131072 are kept
    static size_t dropped();                                // older lines no longer kept
    static void clear();
    static bool contains(const std::string &fragment);      // any line holding the fragment
    static int count(const std::string &fragment);          // lines holding the fragment
    static std::string errors_text();                       // error lines joined, for failure messages
    static void set_echo(bool echo);                        // also write lines to stdout (the runner)
};

} // namespace eng
