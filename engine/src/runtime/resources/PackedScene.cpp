#include "runtime/resources/PackedScene.hpp"

#include "runtime/Log.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include <PoolArrays.hpp>

#include <cstdint>

namespace eng {

namespace {

// Scenes cannot instance themselves (the loader refuses the loop), so this only bounds a long chain.
constexpr int kMaxInstanceDepth = 64;

Node *child_named(Node *parent, const std::string &name) {
    if (!parent) return nullptr;
    String n(name.c_str());
    for (Node *c : parent->children())
        if (c->get_name() == n) return c;
    return nullptr;
}

Node *resolve(Node *root, const std::string &path) {
    if (path.empty()) return nullptr;
    if (path == ".") return root;
    return root ? root->get_node_or_null(NodePath(String(path.c_str()))) : nullptr;
}

// The engine's cell encoding: (y << 16) | (x & 0xFFFF), then the tile id with the flip and transpose
// flags in its top bits, then (with triplets) the autotile coordinate packed the same way.
void set_tile_data(Node *map, const Variant &data, int64_t format, const std::string &where) {
    if (data.get_type() != Variant::POOL_INT_ARRAY) {
        Log::error(where + ": tile_data is a PoolIntArray.");
        return;
    }
    godot::PoolIntArray cells = data;
    int stride = format == 0 ? 2 : 3;
    if (cells.size() % stride) {
        Log::error(where + ": tile_data holds " + std::to_string(cells.size()) + " numbers, not a multiple of " +
                   std::to_string(stride) + ".");
        return;
    }
    ClassInfo *ci = map->class_info();
    MethodBind *mb = ci ? ci->find_method("set_cell") : nullptr;
    if (!mb) {
        Log::error(where + ": " + map->get_class_name() + " has no set_cell.");
        return;
    }
    bool with_coord = mb->max_args >= 7;
    for (int i = 0; i + stride <= cells.size(); i += stride) {
        uint32_t key = uint32_t(cells[i]);
        uint32_t tile = uint32_t(cells[i + 1]);
        uint32_t coord = stride == 3 ? uint32_t(cells[i + 2]) : 0;
        Variant x(int64_t(int16_t(key & 0xFFFF))), y(int64_t(int16_t(key >> 16)));
        Variant id(int64_t(tile & ((1u << 29) - 1)));
        Variant flip_x(bool(tile & (1u << 29))), flip_y(bool(tile & (1u << 30))), transpose(bool(tile & (1u << 31)));
        Variant autotile(Vector2(real_t(int16_t(coord & 0xFFFF)), real_t(int16_t(coord >> 16))));
        const Variant *args[] = {&x, &y, &id, &flip_x, &flip_y, &transpose, &autotile};
        map->call(String("set_cell"), args, with_coord ? 7 : 6);
    }
}

} // namespace

void PackedScene::_bind_methods() {
    bind_method<PackedScene>("instance", &PackedScene::instance, {Variant(0)});
    bind_method<PackedScene>("can_instance", &PackedScene::can_instance);
}

Node *PackedScene::instance(int64_t) const {
    if (nodes_.empty()) {
        Log::error("PackedScene::instance: the scene " + (source_.empty() ? std::string("(unnamed)") : source_) +
                   " holds no nodes.");
        return nullptr;
    }
    return build(0);
}

Node *PackedScene::build(int depth) const {
    if (depth > kMaxInstanceDepth) {
        Log::error(source_ + ": scenes instanced inside each other nest too deep.");
        return nullptr;
    }
    Node *root = nullptr;
    for (const NodeEntry &e : nodes_) {
        bool ok = false;
        Node *n = build_node(e, root, depth, ok);
        if (!ok) {
            // Nothing half-built is handed out: the part made so far goes, scripts' destroy callbacks with it.
            if (root) destroy(root);
            return nullptr;
        }
        if (!root) root = n;
    }
    connect_all(root);
    return root;
}

Node *PackedScene::build_node(const NodeEntry &e, Node *root, int depth, bool &ok) const {
    Node *parent = nullptr;
    if (root) { // every node but the root hangs under one
        parent = resolve(root, e.parent);
        if (!parent) {
            Log::error(where(e.line) + ": the parent '" + e.parent + "' of node '" + e.name + "' is not in the scene.");
            return nullptr;
        }
    }
    Node *n = nullptr;
    bool fresh = true;
    if (e.instance.is_valid()) {
        n = e.instance->build(depth + 1);
        if (!n) {
            Log::error(where(e.line) + ": can't instance the scene of node '" + e.name + "'.");
            return nullptr;
        }
    } else if (!e.type.empty()) {
        Object *o = ClassDB::instantiate(e.type);
        n = dynamic_cast<Node *>(o);
        if (!n) {
            destroy(o);
            Log::error(where(e.line) + ": can't create node '" + e.name + "' of type '" + e.type + "'.");
            return nullptr;
        }
    } else {
        // No type: a node of a scene instanced above, named again for the values it overrides.
        n = child_named(parent, e.name);
        fresh = false;
        if (!n) {
            Log::error(where(e.line) + ": node '" + e.name + "' has no type and is not part of an instanced scene.");
            return nullptr;
        }
    }
    if (fresh) n->set_name(String(e.name.c_str()));
    if (e.script.get_type() != Variant::NIL) attach_scene_script(n, e.script, where(e.line) + " (node '" + e.name + "')");
    apply_properties(n, e);
    for (const std::string &g : e.groups) {
        if (n->has_method("add_to_group")) n->call(String("add_to_group"), String(g.c_str()), true);
        else Log::warning(where(e.line) + ": groups need Node.add_to_group; '" + g + "' is dropped.");
    }
    if (fresh && parent) parent->add_child(n);
    ok = true;
    return n;
}

void PackedScene::apply_properties(Node *node, const NodeEntry &e) const {
    bool tile_map = node->is_class("TileMap");
    const Variant *tile_data = nullptr;
    int64_t format = -1; // unset: the triplets the engine writes today
    for (const auto &p : e.properties) {
        if (tile_map && p.first == "tile_data") {
            tile_data = &p.second;
        } else if (tile_map && p.first == "format") {
            format = int64_t(p.second);
        } else if (p.first.compare(0, 6, "anims/") == 0 && node->is_class("AnimationPlayer")) {
            // A player's animations are stored one per line, by name.
            if (node->has_method("add_animation"))
                node->call(String("add_animation"), String(p.first.substr(6).c_str()), p.second);
        } else if (p.first == "__meta__" && p.second.get_type() == Variant::DICTIONARY) {
            Dictionary meta = p.second;
            Array keys = meta.keys();
            for (int i = 0; i < keys.size(); ++i) node->set_meta(String(keys[i]), meta.get(keys[i]));
        } else {
            // A value the node does not take is dropped, as the engine drops it.
            node->set(String(p.first.c_str()), p.second);
        }
    }
    // Cells last, so that the tile set and cell size they depend on are in place.
    if (tile_data) set_tile_data(node, *tile_data, format, where(e.line));
}

void PackedScene::connect_all(Node *root) const {
    for (const ConnectionEntry &c : connections_) {
        Node *from = resolve(root, c.from);
        Node *to = resolve(root, c.to);
        if (!from || !to) {
            Log::error(where(c.line) + ": connection of '" + c.signal + "': node '" + (from ? c.to : c.from) +
                       "' is not in the scene.");
            continue;
        }
        from->connect(String(c.signal.c_str()), to, String(c.method.c_str()), c.binds, c.flags);
    }
}

} // namespace eng
