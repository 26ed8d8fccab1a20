#pragma once

#include "Color.hpp"
#include "Node.hpp"
#include "Ref.hpp"
#include "Transform2D.hpp"

namespace godot {

class World2D;

class CanvasItem : public Node {
public:
    static const char *___get_class_name() { return "CanvasItem"; }
    bool is_visible() const;                 // the node's own flag
    void set_visible(bool visible);
    void show();
    void hide();
    bool is_visible_in_tree() const;
    Color get_modulate() const;
    void set_modulate(const Color &modulate);
    Color get_self_modulate() const;
    void set_self_modulate(const Color &modulate);
    Transform2D get_global_transform() const;
    Ref<World2D> get_world_2d() const; // the tree's 2D world (its physics space)
};

} // namespace godot
