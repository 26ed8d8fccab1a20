// The scene tree and its main loop: frame stages, deferred calls, queued frees and the physics frame.

#include "runtime/Node.hpp"

#include "runtime/Log.hpp"

namespace eng {

namespace {
SceneTree *g_current_tree = nullptr;

std::vector<FrameStageFactory> &stage_factories() {
    static std::vector<FrameStageFactory> f;
    return f;
}
} // namespace

void register_frame_stage(FrameStageFactory factory) { stage_factories().push_back(factory); }

SceneTree::SceneTree() {
    ClassDB::ensure_initialized();
    for (FrameStageFactory f : stage_factories()) stages_.push_back(f(this));
    root_ = new Viewport();
    root_->name_ = "root";
    root_->tree_ = this;
    root_->ready_notified_ = true;
    root_->ready_done_ = true;
    g_current_tree = this;
}

SceneTree::~SceneTree() {
    destroy(root_);
    root_ = nullptr;
    for (uint64_t id : delete_queue_)
        if (Object *o = ObjectDB::get(id)) destroy(o);
    delete_queue_.clear();
    deferred_.clear();
    for (FrameStage *s : stages_) delete s;
    stages_.clear();
    if (g_current_tree == this) g_current_tree = nullptr;
}

SceneTree *SceneTree::current() { return g_current_tree; }

void SceneTree::add_stage(FrameStage *stage) { stages_.push_back(stage); }

void SceneTree::queue_delete(Node *node) {
    if (node) delete_queue_.push_back(node->get_instance_id());
}

void SceneTree::queue_call(Object *obj, const String &method, const Array &args) {
    if (obj) deferred_.push_back(Deferred{obj->get_instance_id(), method, args});
}

void SceneTree::flush_deferred() {
    // Calls queued by a deferred call run in the same flush; the cap only stops a runaway loop.
    for (int guard = 0; !deferred_.empty() && guard < 1000000; ++guard) {
        Deferred d = std::move(deferred_.front());
        deferred_.pop_front();
        if (Object *o = ObjectDB::get(d.id)) o->callv(d.method, d.args);
    }
}

void SceneTree::flush_deletes() {
    while (!delete_queue_.empty()) {
        std::vector<uint64_t> batch;
        batch.swap(delete_queue_);
        for (uint64_t id : batch)
            if (Object *o = ObjectDB::get(id)) destroy(o);
    }
}

void SceneTree::physics_pass(double delta) {
    std::vector<std::pair<Node *, uint64_t>> snapshot;
    std::vector<Node *> stack{root_};
    while (!stack.empty()) {
        Node *n = stack.back();
        stack.pop_back();
        if (n->physics_process_ && n->get_script_instance()) snapshot.emplace_back(n, n->get_instance_id());
        for (size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i]);
    }
    Variant d(delta);
    const Variant *args[] = {&d};
    for (auto &e : snapshot) {
        if (ObjectDB::get(e.second) != e.first) continue;
        if (!e.first->physics_process_ || !e.first->tree_) continue;
        e.first->call_multilevel("_physics_process", args, 1);
    }
}

// One physics frame, in the engine's order:
//   1. area and body events queued by the last physics step are delivered;
//   2. `_physics_process` runs in tree order over a snapshot taken before any of it runs;
//   3. deferred calls, then queued frees;
//   4. the physics step (bodies move, areas gather their events for the next frame);
//   5. the idle pass (animation players advance);
//   6. deferred calls and queued frees again.
void SceneTree::iteration(double delta) {
    physics_delta_ = delta;
    for (FrameStage *s : std::vector<FrameStage *>(stages_)) s->flush_queries();
    physics_pass(delta);
    flush_deferred();
    flush_deletes();
    for (FrameStage *s : std::vector<FrameStage *>(stages_)) s->physics_step(delta);
    for (FrameStage *s : std::vector<FrameStage *>(stages_)) s->idle(delta);
    flush_deferred();
    flush_deletes();
    ++frame_;
}

void SceneTree::step(int frames, double delta) {
    for (int i = 0; i < frames; ++i) iteration(delta);
}

} // namespace eng
