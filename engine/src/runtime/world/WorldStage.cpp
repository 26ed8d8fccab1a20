#include "runtime/world/WorldStage.hpp"

#include "runtime/world/AnimationPlayer.hpp"
#include "runtime/world/Camera2D.hpp"

#include <algorithm>

namespace eng {

void WorldStage::flush_queries() { frame_start_ = Clock::now(); }

void WorldStage::physics_step(double) {
    // This stage steps after the physics server's, so the span covers processing and the step.
    physics_time_ = std::chrono::duration<double>(Clock::now() - frame_start_).count();
}

void WorldStage::idle(double delta) {
    Clock::time_point t0 = Clock::now();
    fps_ = delta > 0 ? 1.0 / delta : 0;
    if (players_in_tree_ > 0) {
        // Tree order over a snapshot of ids: players freed or removed by a signal handler of an
        // earlier one are skipped, players added meanwhile wait for the next frame.
        order_.clear();
        walk_.assign(1, tree_->get_root());
        while (!walk_.empty()) {
            Node *n = walk_.back();
            walk_.pop_back();
            if (auto *p = object_cast<AnimationPlayer>(n))
                if (p->is_playing()) order_.emplace_back(p, p->get_instance_id());
            const auto &ch = n->children();
            for (size_t i = ch.size(); i-- > 0;) walk_.push_back(ch[i]);
        }
        for (auto &e : order_) {
            if (ObjectDB::get(e.second) != e.first || e.first->tree() != tree_) continue;
            e.first->advance(delta);
        }
    }
    process_time_ = std::chrono::duration<double>(Clock::now() - t0).count();
}

void WorldStage::node_entered(Node *node) {
    if (object_cast<AnimationPlayer>(node)) ++players_in_tree_;
    else if (object_cast<Camera2D>(node)) cameras_.push_back(node->get_instance_id());
}

void WorldStage::node_exiting(Node *node) {
    if (object_cast<AnimationPlayer>(node)) --players_in_tree_;
    else if (object_cast<Camera2D>(node))
        cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), node->get_instance_id()), cameras_.end());
}

void WorldStage::camera_became_current(Camera2D *camera) {
    for (uint64_t id : cameras_) {
        auto *other = object_cast<Camera2D>(ObjectDB::get(id));
        if (other && other != camera) other->current_ = false;
    }
}

} // namespace eng
