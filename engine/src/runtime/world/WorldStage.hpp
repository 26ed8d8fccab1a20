#pragma once
// This folder's part of every frame: animation players advance in the idle step in tree order,
// the tree's cameras are tracked for "one current camera", and the frame times are measured for
// Performance.

#include "runtime/Node.hpp"

#include <chrono>
#include <cstdint>
#include <vector>

namespace eng {

class AnimationPlayer;
class Camera2D;

class WorldStage : public FrameStage {
public:
    explicit WorldStage(SceneTree *tree) : tree_(tree) {}

    void flush_queries() override;
    void physics_step(double delta) override;
    void idle(double delta) override;
    void node_entered(Node *node) override;
    void node_exiting(Node *node) override;

    // Clears every other camera of the tree.
    void camera_became_current(Camera2D *camera);

    // Measured by the last frame (seconds); the frame rate is the one the tree is stepped at.
    double fps() const { return fps_; }
    double process_time() const { return process_time_; }
    double physics_time() const { return physics_time_; }

private:
    using Clock = std::chrono::steady_clock;
    SceneTree *tree_;
    int players_in_tree_ = 0;
    std::vector<uint64_t> cameras_;
    std::vector<std::pair<AnimationPlayer *, uint64_t>> order_; // reused every idle step
    std::vector<Node *> walk_;
    Clock::time_point frame_start_{};
    double fps_ = 0, process_time_ = 0, physics_time_ = 0;
};

} // namespace eng
