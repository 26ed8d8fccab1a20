#include "runtime/Log.hpp"

#include <cstddef>
#include <cstdio>

namespace eng {

namespace {
std::vector<LogLine> g_lines;
size_t g_dropped = 0;
bool g_echo = false;

// The engine's console keeps no history: the log holds the newest lines only, so that a game run
// for hours does not fill the memory with them. Dropped in blocks, the cost per line stays flat.
constexpr size_t kKept = size_t(1) << 16;

void add(LogLine::Kind kind, const std::string &text) {
    if (g_lines.size() >= 2 * kKept) {
        g_lines.erase(g_lines.begin(), g_lines.begin() + std::ptrdiff_t(g_lines.size() - kKept));
        g_dropped += kKept;
    }
    g_lines.push_back({kind, text});
    if (g_echo) {
        const char *prefix = kind == LogLine::ERROR ? "ERROR: " : kind == LogLine::WARNING ? "WARNING: " : "";
        std::printf("%s%s\n", prefix, text.c_str());
        std::fflush(stdout);
    }
}
} // namespace

void Log::print(const std::string &text) { add(LogLine::PRINT, text); }
void Log::warning(const std::string &text) { add(LogLine::WARNING, text); }
void Log::error(const std::string &text) { add(LogLine::ERROR, text); }

const std::vector<LogLine> &Log::lines() { return g_lines; }
void Log::clear() {
    g_lines.clear();
    g_dropped = 0;
}
size_t Log::dropped() { return g_dropped; }
void Log::set_echo(bool echo) { g_echo = echo; }

bool Log::contains(const std::string &fragment) { return count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one.
int Log::count(const std::string &fragment) {
    int n = 0;
    for (const LogLine &l : g_lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::string Log::errors_text() {
    std::string out;
    for (const LogLine &l : g_lines)
        if (l.kind == LogLine::ERROR) out += l.text + "\n";
    return out;
}

} // namespace eng
