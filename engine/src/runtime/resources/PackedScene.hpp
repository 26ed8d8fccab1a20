#pragma once
// A scene read from the engine's text scene format, instanced into new node trees.

#include "runtime/Node.hpp"
#include "runtime/Resource.hpp"

#include <string>
#include <utility>
#include <vector>

namespace eng {

class PackedScene : public Resource {
    ENG_CLASS(PackedScene, Resource)
public:
    struct NodeEntry {
        std::string name;
        std::string type;                // empty for an instanced scene or a node of one
        std::string parent;              // empty for the root
        Ref<PackedScene> instance;       // a scene inside this scene
        std::vector<std::string> groups;
        Variant script;                  // the script resource, nil for none
        std::vector<std::pair<std::string, Variant>> properties; // in file order
        int line = 0;
    };
    struct ConnectionEntry {
        std::string signal, from, to, method;
        Array binds;
        int flags = 0;
        int line = 0;
    };

    // Reads a text scene; null, with an engine error naming the file and line, when it is broken.
    // The path names the scene in messages and in the loop check of scenes it instances.
    static Ref<PackedScene> from_text(const std::string &text, const std::string &path);

    // A new tree outside the scene tree: nodes made by class, scripts attached (their create
    // callbacks run), stored values set through the setters, children added in file order, groups,
    // then the connections. No _ready has run when it returns. Null (and nothing left behind) when
    // the tree cannot be built.
    Node *instance(int64_t edit_state = 0) const;
    bool can_instance() const { return !nodes_.empty(); }

    const std::vector<NodeEntry> &nodes() const { return nodes_; }

private:
    friend class SceneTextParser;
    std::string source_;
    std::vector<NodeEntry> nodes_;
    std::vector<ConnectionEntry> connections_;
    std::vector<Variant> resources_; // what the file loaded and made, alive as long as the scene

    Node *build(int depth) const;
    Node *build_node(const NodeEntry &e, Node *root, int depth, bool &ok) const;
    void apply_properties(Node *node, const NodeEntry &e) const;
    void connect_all(Node *root) const;
    std::string where(int line) const { return source_ + ":" + std::to_string(line); }
};

} // namespace eng
