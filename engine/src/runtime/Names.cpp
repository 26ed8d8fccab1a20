/*
 * Numbers distinct names by their position in a growing list, with a map for finding a known
 * name's number again.
 */
#include "runtime/Names.hpp"

#include <deque>
#include <unordered_map>

namespace eng {
namespace names {

namespace {
struct Table {
    std::unordered_map<std::string, uint32_t> ids;
    std::deque<std::string> texts{std::string()}; // a deque: the texts never move; id 0 is ""
};
Table &table() {
    static Table t;
    return t;
}
} // namespace

uint32_t intern(const std::string &name) {
    Table &t = table();
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return it->second;
    // Read before the push, so it is the new text's index; the first name interned gets 1.
    uint32_t id = uint32_t(t.texts.size());
    t.texts.push_back(name);
    t.ids.emplace(name, id);
    return id;
}

const std::string &text(uint32_t id) {
    Table &t = table();
    return id < t.texts.size() ? t.texts[id] : t.texts[0];
}

} // namespace names
} // namespace eng
