// What the engine holds at a moment: a long run prints it now and then, and nothing in it may grow
// without bound.

#include "Runner.hpp"

#include "runtime/Log.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace runner {

EngineCounts engine_counts(eng::SceneTree &tree) {
    EngineCounts c;
    c.objects = eng::ObjectDB::count();
    c.table = eng::ObjectDB::capacity();
    std::function<void(eng::Node *)> walk = [&](eng::Node *n) {
        ++c.nodes;
        c.connections += size_t(n->connection_total());
        for (eng::Node *child : n->children()) walk(child);
    };
    walk(tree.get_root());
    c.log_lines = eng::Log::lines().size();
    c.log_dropped = eng::Log::dropped();
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (statm >> pages >> resident) c.resident_kb = resident * size_t(sysconf(_SC_PAGESIZE)) / 1024;
    return c;
}

std::string counts_text(const EngineCounts &c) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "objects %zu (table %zu), nodes %zu, connections %zu, log lines %zu (%zu older dropped), resident %zu KB",
                  c.objects, c.table, c.nodes, c.connections, c.log_lines, c.log_dropped, c.resident_kb);
    return buf;
}

} // namespace runner
