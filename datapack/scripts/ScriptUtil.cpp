/*
 * Finds nodes for the scripts and trims their logs; both node lookups answer null when the
 * starting object is not a node.
 */
#include "scripts/ScriptUtil.hpp"

namespace datapack {

eng::Variant object_or_nil(const eng::Object *obj) { return obj ? eng::from_object(obj) : eng::Variant(); }

eng::Node *root_child(const eng::Object *from, const char *name) {
    auto *node = dynamic_cast<const eng::Node *>(from);
    eng::SceneTree *tree = node ? node->tree() : nullptr;
    if (!tree) return nullptr;
    return tree->get_root()->get_node_or_null(eng::NodePath(name));
}

eng::Node *child_of(const eng::Object *owner, const char *path) {
    auto *node = dynamic_cast<const eng::Node *>(owner);
    return node ? node->get_node_or_null(eng::NodePath(path)) : nullptr;
}

void append_capped(eng::Array &log, const eng::Variant &entry, int cap) {
    // Added first, trimmed after: with a cap of 256, the 257th entry pushes out the oldest one.
    log.append(entry);
    while (log.size() > cap) log.pop_front();
}

} // namespace datapack
