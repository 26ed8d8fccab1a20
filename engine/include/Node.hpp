#pragma once

#include "NodePath.hpp"
#include "Object.hpp"

namespace godot {

class SceneTree;

class Node : public Object {
public:
    static const char *___get_class_name() { return "Node"; }
    static Node *_new();

    String get_name() const;
    void set_name(const String &name);                                    // a clashing sibling name is made unique
    void add_child(Node *child, bool legible_unique_name = false);        // readies it at once under a ready parent
    void add_child_below_node(Node *node, Node *child, bool legible_unique_name = false);
    void remove_child(Node *child);
    void move_child(Node *child, int64_t index);
    int64_t get_child_count() const;
    Node *get_child(int64_t index) const;                                 // null out of range
    Array get_children() const;                                           // a snapshot in child order
    int64_t get_index() const;
    Node *get_parent() const;
    Node *get_node(const NodePath &path) const;                           // engine error when missing
    Node *get_node_or_null(const NodePath &path) const;
    bool has_node(const NodePath &path) const;
    NodePath get_path() const;                                            // "/root/..."; engine error outside
    bool is_a_parent_of(const Node *node) const;
    bool is_inside_tree() const;
    SceneTree *get_tree() const;                                          // null and an engine error outside
    void queue_free();                                                    // freed at the next delete flush
    bool is_queued_for_deletion() const;
    void set_physics_process(bool enable);
    bool is_physics_processing() const;
};

} // namespace godot
