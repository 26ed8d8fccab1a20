/*
 * Keeps the links of the node tree and walks subtrees as they enter, become ready, leave or die.
 * add_child links a node, then runs enter from parent to children and ready from children to
 * parent; remove_child runs exit from children to parent before unlinking. Hooks, stages, signals
 * and scripts run in the middle of these walks and can free or reorder nodes, so the walks note
 * instance ids and ask ObjectDB before going on.
 */
#include "runtime/Node.hpp"

#include "runtime/Log.hpp"
#include "runtime/Script.hpp"

#include <algorithm>

namespace eng {

namespace {
// Shared by all parents and only counted up, so generated numbers don't repeat.
uint64_t g_name_serial = 1;
} // namespace

Node::Node() {}

Node::~Node() {
    // Normally emptied by predelete; a node deleted any other way still frees its subtree.
    while (!children_.empty()) {
        Node *c = children_.back();
        children_.pop_back();
        // With no parent, the child's predelete won't call remove_child on this half-destroyed
        // node.
        c->parent_ = nullptr;
        destroy(c);
    }
}

void Node::set_name(const String &name) {
    name_ = name;
    if (parent_) parent_->validate_child_name(this, false);
}

// Works before the child is linked as well as after, since the clash test skips the child itself.
void Node::validate_child_name(Node *child, bool legible) {
    auto clashes = [this, child](const String &n) {
        for (Node *c : children_)
            if (c != child && c->name_ == n) return true;
        return false;
    };
    if (child->name_.empty()) {
        child->name_ = String(("@@" + std::to_string(g_name_serial++)).c_str());
        return;
    }
    if (!clashes(child->name_)) return;
    if (legible) {
        // Counts up from 2 until a name is free: with Door and Door2 present, a new Door becomes
        // Door3. The other form would be like @Door@7.
        for (int n = 2;; ++n) {
            String candidate = child->name_ + String(std::to_string(n).c_str());
            if (!clashes(candidate)) {
                child->name_ = candidate;
                return;
            }
        }
    }
    child->name_ = String(("@" + child->name_.std_str() + "@" + std::to_string(g_name_serial++)).c_str());
}

void Node::add_child(Node *child, bool legible_unique_name) {
    if (!child) {
        Log::error("add_child: the child is null.");
        return;
    }
    // Either case would close a loop of parent links, and upward walks such as get_path would not
    // end.
    if (child == this || child->is_a_parent_of(this)) {
        Log::error("add_child: can't add a node to itself or to its own descendant.");
        return;
    }
    if (child->parent_) {
        Log::error("add_child: can't add child '" + child->name_.std_str() + "' to '" + name_.std_str() +
                   "', already has a parent '" + child->parent_->name_.std_str() + "'.");
        return;
    }
    validate_child_name(child, legible_unique_name);
    children_.push_back(child);
    child->parent_ = this;
    // Read now, because enter handlers may free the child; the test below looks up the id before
    // it reads child->parent_.
    uint64_t cid = child->get_instance_id();
    if (tree_) child->propagate_enter_tree(tree_);
    // A parent whose ready propagation has begun readies the new subtree at once.
    if (ready_notified_ && ObjectDB::get(cid) == child && child->parent_ == this) child->propagate_ready();
}

void Node::add_child_below_node(Node *node, Node *child, bool legible_unique_name) {
    add_child(child, legible_unique_name);
    if (!child || child->parent_ != this) return;
    if (!node || node->parent_ != this) {
        Log::warning("add_child_below_node: the node is not a child of '" + name_.std_str() + "'; the child stays last.");
        return;
    }
    // The new child was appended last, so taking it out doesn't shift the node: adding D below A
    // in A, B, C moves D to index 1, giving A, D, B, C.
    move_child(child, node->get_index() + 1);
}

void Node::remove_child(Node *child) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        Log::error("remove_child: the node is not a child of '" + name_.std_str() + "'.");
        return;
    }
    if (child->tree_) child->propagate_exit_tree();
    it = std::find(children_.begin(), children_.end(), child); // exit handlers may reorder
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void Node::move_child(Node *child, int index) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) {
        Log::error("move_child: the node is not a child.");
        return;
    }
    children_.erase(it);
    // Clamped to the size without the child: of three children, index 5 becomes 2, the last place,
    // and a negative index becomes 0.
    index = std::max(0, std::min(index, int(children_.size())));
    children_.insert(children_.begin() + index, child);
}

Node *Node::get_child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

Array Node::get_children() const {
    Array a;
    for (Node *c : children_) a.append(from_object(c));
    return a;
}

int Node::get_index() const {
    if (!parent_) return -1;
    auto &s = parent_->children_;
    return int(std::find(s.begin(), s.end(), this) - s.begin());
}

bool Node::is_a_parent_of(const Node *node) const {
    for (const Node *p = node ? node->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

// Follows the path name by name and gives null, without logging, once a step has no match. A
// relative path with no names gives this node.
Node *Node::resolve(const NodePath &path) const {
    const Node *cur = this;
    int n = path.get_name_count();
    int i = 0;
    if (path.is_absolute()) {
        if (!tree_) return nullptr;
        cur = tree_->get_root();
        if (n == 0) return const_cast<Node *>(cur);
        // An absolute path begins with the root's own name: with a root named root, /root/Level is
        // checked here and the search starts at Level.
        if (path.get_name(0) != cur->name_) return nullptr;
        i = 1;
    }
    for (; i < n && cur; ++i) {
        String seg = path.get_name(i);
        if (seg == String(".")) continue;
        if (seg == String("..")) {
            cur = cur->parent_;
            continue;
        }
        const Node *next = nullptr;
        for (Node *c : cur->children_)
            if (c->name_ == seg) {
                next = c;
                break;
            }
        cur = next;
    }
    return const_cast<Node *>(cur);
}

Node *Node::get_node(const NodePath &path) const {
    Node *n = resolve(path);
    if (!n) Log::error("Node not found: " + String(path).std_str() + " (from " + name_.std_str() + ").");
    return n;
}

Node *Node::get_node_or_null(const NodePath &path) const { return resolve(path); }
bool Node::has_node(const NodePath &path) const { return resolve(path) != nullptr; }

NodePath Node::get_path() const {
    if (!tree_) {
        Log::error("get_path: the node '" + name_.std_str() + "' is not inside the tree.");
        return NodePath();
    }
    std::vector<std::string> parts;
    for (const Node *p = this; p; p = p->parent_) parts.push_back(p->name_.std_str());
    std::string s;
    // The names were collected from the leaf up, so Door, Level, root is joined in reverse as
    // /root/Level/Door.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) s += "/" + *it;
    return NodePath(String(s.c_str()));
}

SceneTree *Node::get_tree() const {
    if (!tree_) Log::error("get_tree: the node '" + name_.std_str() + "' is not inside the tree.");
    return tree_;
}

void Node::queue_free() {
    if (queued_) return;
    SceneTree *t = tree_ ? tree_ : SceneTree::current();
    if (!t) {
        Log::error("queue_free without a scene tree.");
        return;
    }
    // Set only once a tree is found, so a call that failed can be repeated, while a repeat after
    // success is ignored.
    queued_ = true;
    t->queue_delete(this);
}

void Node::set_physics_process(bool enable) { physics_process_ = enable; }

void Node::add_to_group(const String &group, bool) {
    if (!is_in_group(group)) groups_.push_back(group);
}

void Node::remove_from_group(const String &group) {
    auto it = std::find(groups_.begin(), groups_.end(), group);
    if (it != groups_.end()) groups_.erase(it);
}

bool Node::is_in_group(const String &group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

Array Node::get_groups() const {
    Array a;
    for (const String &g : groups_) a.append(g);
    return a;
}

void Node::propagate_enter_tree(SceneTree *tree) {
    tree_ = tree;
    uint64_t self = get_instance_id();
    enter_tree_hook();
    for (FrameStage *s : tree->stages()) s->node_entered(this);
    emit(String("tree_entered"));
    for (size_t i = 0; i < children_.size(); ++i) {
        if (!ObjectDB::get(self)) return;
        // A child added by a handler has already entered through add_child and must not enter
        // twice.
        if (!children_[i]->tree_) children_[i]->propagate_enter_tree(tree);
    }
}

void Node::propagate_ready() {
    // Raised before the children run, so a child added meanwhile is readied by add_child; the
    // check in the loop keeps it from being readied again.
    ready_notified_ = true;
    uint64_t self = get_instance_id();
    for (size_t i = 0; i < children_.size(); ++i) {
        Node *c = children_[i];
        if (c->tree_ && !c->ready_notified_) c->propagate_ready();
        if (!ObjectDB::get(self)) return;
    }
    // propagate_exit_tree leaves ready_done_ set, so a node that re-enters the tree walks its
    // children but gets no second _ready.
    if (!ready_done_ && tree_) engine_ready();
}

void Node::engine_ready() {
    ready_done_ = true;
    ScriptInstance *si = get_script_instance();
    if (si) {
        // One level with _physics_process is enough to switch processing on. This precedes
        // ready_hook and _ready, so either can switch it off again.
        for (ScriptClass *c = si->cls; c; c = c->base)
            if (c->methods.find("_physics_process")) {
                physics_process_ = true;
                break;
            }
    }
    uint64_t self = get_instance_id();
    ready_hook();
    if (!ObjectDB::get(self)) return;
    if (si) call_multilevel_reversed("_ready", nullptr, 0);
    if (ObjectDB::get(self)) emit(String("ready"));
}

void Node::propagate_exit_tree() {
    uint64_t self = get_instance_id();
    for (size_t i = children_.size(); i-- > 0;) {
        // The index is tested again because an exit handler may have shortened the list.
        if (i < children_.size() && children_[i]->tree_) children_[i]->propagate_exit_tree();
        if (!ObjectDB::get(self)) return;
    }
    emit(String("tree_exiting"));
    if (tree_) {
        for (FrameStage *s : tree_->stages()) s->node_exiting(this);
    }
    exit_tree_hook();
    // tree_exiting and the hook still see the tree; tree_exited is emitted without it.
    tree_ = nullptr;
    ready_notified_ = false;
    emit(String("tree_exited"));
}

void Node::predelete() {
    // Runs the exit walk while the script instance is still attached, since destroy drops that
    // only after predelete.
    if (parent_) parent_->remove_child(this);
    while (!children_.empty()) {
        Node *c = children_.back();
        remove_child(c);
        destroy(c);
    }
}

} // namespace eng
