#pragma once
// Nodes and the scene tree: children with the engine's naming, paths, enter/ready/exit order,
// physics processing, deferred calls and queued frees.

#include "runtime/Object.hpp"

#include <NodePath.hpp>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class SceneTree;
class Viewport;

class Node : public Object {
    ENG_CLASS(Node, Object)
public:
    Node();
    ~Node() override;

    String get_name() const { return name_; }
    void set_name(const String &name);

    void add_child(Node *child, bool legible_unique_name = false);
    void add_child_below_node(Node *node, Node *child, bool legible_unique_name = false);
    void remove_child(Node *child);
    void move_child(Node *child, int index);
    int get_child_count() const { return int(children_.size()); }
    Node *get_child(int index) const;
    Array get_children() const;
    const std::vector<Node *> &children() const { return children_; }
    int get_index() const;
    Node *get_parent() const { return parent_; }

    Node *get_node(const NodePath &path) const; // engine error "Node not found" when missing
    Node *get_node_or_null(const NodePath &path) const;
    bool has_node(const NodePath &path) const;
    NodePath get_path() const;
    bool is_a_parent_of(const Node *node) const;

    bool is_inside_tree() const { return tree_ != nullptr; }
    SceneTree *get_tree() const; // engine error outside the tree
    SceneTree *tree() const { return tree_; }
    bool is_ready_notified() const { return ready_notified_; }

    void queue_free();
    bool is_queued_for_deletion() const { return queued_; }

    void set_physics_process(bool enable);
    bool is_physics_processing() const { return physics_process_; }

    // Groups as scenes declare them; the game itself uses metadata instead.
    void add_to_group(const String &group, bool persistent = false);
    void remove_from_group(const String &group);
    bool is_in_group(const String &group) const;
    Array get_groups() const;

    // Hooks for engine node kinds (physics objects, animation players, cameras).
    virtual void enter_tree_hook() {}
    virtual void exit_tree_hook() {}
    virtual void ready_hook() {}

protected:
    void predelete() override;

private:
    friend class SceneTree;
    String name_;
    Node *parent_ = nullptr;
    std::vector<Node *> children_;
    SceneTree *tree_ = nullptr;
    bool ready_notified_ = false;
    bool ready_done_ = false;
    bool physics_process_ = false;
    bool queued_ = false;
    std::vector<String> groups_;

    Node *resolve(const NodePath &path) const;
    void validate_child_name(Node *child, bool legible);
    void propagate_enter_tree(SceneTree *tree);
    void propagate_ready();
    void propagate_exit_tree();
    void engine_ready();
};

class Viewport : public Node {
    ENG_CLASS(Viewport, Node)
};

// One stage of the frame that a server (physics, animation) contributes.
class FrameStage {
public:
    virtual ~FrameStage() = default;
    virtual void flush_queries() {}           // step 1: deliver events found by the last step
    virtual void physics_step(double) {}       // step 4
    virtual void idle(double) {}               // step 5
    virtual void node_entered(Node *) {}
    virtual void node_exiting(Node *) {}
};

// Servers that take part in every tree's frame register a factory once (at class registration).
using FrameStageFactory = FrameStage *(*)(SceneTree *tree);
void register_frame_stage(FrameStageFactory factory);

class SceneTree : public Object {
    ENG_CLASS(SceneTree, Object)
public:
    SceneTree();
    ~SceneTree() override;

    static SceneTree *current(); // the tree being run (the last one made)

    Viewport *get_root() const { return root_; }
    double get_physics_delta() const { return physics_delta_; }
    uint64_t get_frame() const { return frame_; }

    // One physics frame in the engine's order.
    void iteration(double delta);
    // Runs n frames of the given delta.
    void step(int frames, double delta);

    void queue_delete(Node *node);
    void queue_call(Object *obj, const String &method, const Array &args);
    void flush_deferred();
    void flush_deletes();

    void add_stage(FrameStage *stage); // the tree owns it
    const std::vector<FrameStage *> &stages() const { return stages_; }
    template <class T> T *stage() const {
        for (FrameStage *s : stages_)
            if (auto *t = dynamic_cast<T *>(s)) return t;
        return nullptr;
    }

private:
    friend class Node;
    Viewport *root_;
    double physics_delta_ = 1.0 / 60.0;
    uint64_t frame_ = 0;
    struct Deferred {
        uint64_t id;
        String method;
        Array args;
    };
    std::deque<Deferred> deferred_;
    std::vector<uint64_t> delete_queue_;
    std::vector<FrameStage *> stages_;
    void physics_pass(double delta);
};

} // namespace eng
