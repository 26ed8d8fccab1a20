// Reading the text scene format into a PackedScene: `[gd_scene]`, `[ext_resource]`,
// `[sub_resource]`, `[node]` and `[connection]` sections with their property lines.

#include "runtime/Log.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ResourceSections.hpp"

namespace eng {

// Holds the state of a single read: the reader yields items, sections_ handles the resource
// sections, and scene_ collects nodes and connections. Each handler answers false once the reader
// holds an error, which ends the loop in parse().
class SceneTextParser {
public:
    SceneTextParser(const std::string &text, const std::string &path) : r_(text, path), sections_(r_) {}

    Ref<PackedScene> parse();

private:
    // Must stay declared before sections_, which is constructed with a reference to it; members
    // are built in declaration order.
    ResourceTextReader r_;
    ResourceSections sections_;
    Ref<PackedScene> scene_;

    bool header(const TextHeading &h);
    bool node(const TextHeading &h);
    bool connection(const TextHeading &h);
    bool node_property(PackedScene::NodeEntry &e, const std::string &key, const Variant &value, int line);

    // An optional string attribute; false (a failed read) when present with another type.
    bool string_attr(const TextHeading &h, const char *name, std::string &out, bool required) {
        const Variant *v = h.attr(name);
        // A missing optional attribute succeeds and leaves out untouched, so the caller's default
        // stands.
        if (!v) return !required || r_.fail(h.line, "[" + h.tag + "] needs " + name);
        if (v->get_type() != Variant::STRING) return r_.fail(h.line, std::string("[") + h.tag + "] " + name + " is a string");
        out = String(*v).std_str();
        return true;
    }
};

Ref<PackedScene> SceneTextParser::parse() {
    scene_ = Ref<PackedScene>(new PackedScene());
    scene_->source_ = r_.path();
    bool seen_header = false;
    // These two say where property lines go. At most one is set at a time.
    Resource *sub = nullptr;
    PackedScene::NodeEntry *node_entry = nullptr;
    for (ResourceTextReader::Item item; (item = r_.next()) != ResourceTextReader::END;) {
        if (item == ResourceTextReader::FAILED) break;
        if (item == ResourceTextReader::PROPERTY) {
            if (sub) {
                if (!sections_.set_resource_property(sub, r_.key(), r_.value(), r_.line())) break;
            } else if (node_entry) {
                if (!node_property(*node_entry, r_.key(), r_.value(), r_.line())) break;
            } else {
                r_.fail(r_.line(), "Property '" + r_.key() + "' outside a resource or node");
                break;
            }
            continue;
        }
        const TextHeading &h = r_.heading();
        // Cleared at each heading, so a property line after [ext_resource] or [connection] is
        // refused instead of landing on the previous node or resource.
        sub = nullptr;
        node_entry = nullptr;
        if (!seen_header) {
            if (!header(h)) break;
            seen_header = true;
        } else if (h.tag == "ext_resource") {
            if (!sections_.ext_resource(h)) break;
        } else if (h.tag == "sub_resource") {
            if (!(sub = sections_.sub_resource(h))) break;
        } else if (h.tag == "node") {
            if (!node(h)) break;
            // Points into nodes_, which may move its entries when it grows; the pointer is dropped
            // at the next heading, before another node is added.
            node_entry = &scene_->nodes_.back();
        } else if (h.tag == "connection") {
            if (!connection(h)) break;
        } else {
            r_.fail(h.line, "Unknown section [" + h.tag + "]");
            break;
        }
    }
    if (!r_.failed() && !seen_header) r_.fail(1, "Expected [gd_scene] first");
    if (!r_.failed() && scene_->nodes_.empty()) r_.fail(1, "The scene has no nodes");
    // One error anywhere rejects the whole scene: the caller gets a null reference, never a
    // partial scene.
    if (r_.failed()) {
        Log::error(r_.error());
        return Ref<PackedScene>();
    }
    scene_->resources_ = sections_.take_resources();
    return scene_;
}

bool SceneTextParser::header(const TextHeading &h) {
    if (h.tag != "gd_scene") return r_.fail(h.line, "Expected [gd_scene] first");
    // A heading without a format is accepted; when present it must be the integer 1 or 2.
    if (const Variant *f = h.attr("format")) {
        // Format 2 is what the engine writes; format 1 differs only in parts this reader ignores.
        if (f->get_type() != Variant::INT || (int64_t(*f) != 1 && int64_t(*f) != 2))
            return r_.fail(h.line, "Unsupported scene format " + String(*f).std_str());
    }
    return true;
}

// The entry is filled in a local and checked in full before it joins the scene. Parents are kept
// as text; whether the path leads to a node is not checked here.
bool SceneTextParser::node(const TextHeading &h) {
    PackedScene::NodeEntry e;
    e.line = h.line;
    if (!string_attr(h, "name", e.name, true) || !string_attr(h, "type", e.type, false) ||
        !string_attr(h, "parent", e.parent, false))
        return false;
    // A '/' would make the name read as a path through several nodes.
    if (e.name.empty() || e.name.find('/') != std::string::npos)
        return r_.fail(h.line, "Invalid node name '" + e.name + "'");
    bool is_root = scene_->nodes_.empty();
    // Tests for the attribute itself rather than its text, so even `parent=""` is refused on the
    // root.
    if (is_root && h.attr("parent")) return r_.fail(h.line, "The first node is the scene's root and has no parent");
    if (!is_root && e.parent.empty()) return r_.fail(h.line, "Node '" + e.name + "' needs a parent");
    if (h.attr("instance_placeholder")) return r_.fail(h.line, "Instance placeholders are not supported");
    if (const Variant *inst = h.attr("instance")) {
        auto *ps = to_object_as<PackedScene>(*inst);
        if (!ps) return r_.fail(h.line, "Node '" + e.name + "': instance is not a PackedScene");
        e.instance = Ref<PackedScene>(ps);
    }
    // Type and instance exclude each other. A node after the root may have neither, and is then
    // stored with an empty type.
    if (!e.type.empty() && e.instance.is_valid())
        return r_.fail(h.line, "Node '" + e.name + "' has both a type and an instance");
    if (is_root && e.type.empty() && e.instance.is_null()) return r_.fail(h.line, "The root node needs a type");
    if (!e.type.empty()) {
        ClassInfo *ci = ClassDB::get(e.type);
        if (ci && (!ci->creator || !ci->inherits("Node")))
            return r_.fail(h.line, "Node '" + e.name + "': '" + e.type + "' is not a node class");
        if (!ci) {
            // As the engine does, an unknown class leaves a plain node in its place.
            Log::error(r_.where(h.line) + ": node '" + e.name + "' is of unknown type '" + e.type +
                       "'; a Node stands in.");
            e.type = "Node";
        }
    }
    if (const Variant *g = h.attr("groups")) {
        if (g->get_type() != Variant::ARRAY) return r_.fail(h.line, "Node groups are an array of strings");
        Array groups = *g;
        for (int i = 0; i < groups.size(); ++i) {
            if (groups[i].get_type() != Variant::STRING) return r_.fail(h.line, "Node groups are an array of strings");
            e.groups.push_back(String(groups[i]).std_str());
        }
    }
    // Added last, so parse() can take nodes_.back() as the node just read.
    scene_->nodes_.push_back(std::move(e));
    return true;
}

bool SceneTextParser::node_property(PackedScene::NodeEntry &e, const std::string &key, const Variant &value, int line) {
    if (key == "script") {
        // Any object passes here; attach_scene_script is where it must prove to be a Script.
        if (value.get_type() != Variant::NIL && !to_object(value))
            return r_.fail(line, "A script is ExtResource( N ) or null");
        e.script = value;
        return true;
    }
    // Properties stay in file order, and a repeated key is kept twice rather than merged.
    e.properties.emplace_back(key, value);
    return true;
}

// All four ends of a connection are required, but only as strings: neither the nodes nor the
// signal and method are looked up here.
bool SceneTextParser::connection(const TextHeading &h) {
    PackedScene::ConnectionEntry c;
    c.line = h.line;
    if (!string_attr(h, "signal", c.signal, true) || !string_attr(h, "from", c.from, true) ||
        !string_attr(h, "to", c.to, true) || !string_attr(h, "method", c.method, true))
        return false;
    if (const Variant *b = h.attr("binds")) {
        if (b->get_type() != Variant::ARRAY) return r_.fail(h.line, "Connection binds are an array");
        c.binds = Array(*b);
    }
    if (const Variant *f = h.attr("flags")) {
        if (f->get_type() != Variant::INT) return r_.fail(h.line, "Connection flags are an integer");
        c.flags = int(int64_t(*f));
    }
    scene_->connections_.push_back(std::move(c));
    return true;
}

Ref<PackedScene> PackedScene::from_text(const std::string &text, const std::string &path) {
    // Must come before parsing, since node() looks up classes in ClassDB.
    ClassDB::ensure_initialized();
    SceneTextParser p(text, path);
    return p.parse();
}

namespace {
Ref<Resource> load_tscn(const std::string &path, const std::string &file) {
    std::string text;
    if (!read_resource_file(path, file, text)) return Ref<Resource>();
    Ref<PackedScene> scene = PackedScene::from_text(text, path);
    // The new reference is taken while scene still holds the object. After a failed parse the
    // pointer is null, and so is the result.
    return Ref<Resource>(scene.ptr());
}
} // namespace

void register_scene_loader() { register_resource_loader("tscn", load_tscn); }

} // namespace eng
