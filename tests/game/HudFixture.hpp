#pragma once
// The data pack's display scene under "Root/Hud", with the data pack's services, a root object and
// a recording double for the map object.

#include "GameFixture.hpp"
#include "Recorder.hpp"

#include "runtime/world/Canvas.hpp"

#include <datapack/Services.hpp>

#include <functional>

namespace testing_support {

// A new instance of the data pack's display scene ("res://scenes/ui/hud.tscn"), not in a tree;
// the resource root is the data pack's while it loads and is given back afterwards.
eng::Node *instanceDisplayScene();

class HudTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The services, "Root" with the map double and the display, then the root object: the
    // display's _ready runs. `edit` may change the display scene before it enters the tree.
    void start(bool withServices = true, const std::function<void(eng::Node *)> &edit = nullptr);
    void step(int frames = 1, double delta = 1.0 / 32) { tree->step(frames, delta); }

    template <class T = eng::Node> T *at(const char *path) {
        return dynamic_cast<T *>(hud->get_node_or_null(NodePath(path)));
    }
    bool visible(const char *path) { return at<eng::CanvasItem>(path)->is_visible(); }
    std::string text(const char *path) { return at<eng::Label>(path)->get_text().std_str(); }
    float alpha(const char *path) { return at<eng::CanvasItem>(path)->get_modulate().a; }
    std::string animation(const char *path) { return String(at(path)->call("get_current_animation")).std_str(); }

    datapack::Services services{};
    eng::Node *hud = nullptr;
    eng::Node *map = nullptr;
};

} // namespace testing_support
