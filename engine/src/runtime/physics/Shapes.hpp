#pragma once
// Shape resources and the CollisionShape2D nodes that give collision objects their boxes.

#include "runtime/Node2D.hpp"
#include "runtime/Resource.hpp"

#include <cstdint>

namespace eng {

class Shape2D : public Resource {
    ENG_CLASS(Shape2D, Resource)
public:
    // Bumped by every edit of any shape: a shape resource is shared by many nodes, so the space
    // re-reads every box instead of tracking who uses which resource.
    static uint64_t generation();
    // The half size of a rectangle shape; false for any other shape, which collides with nothing.
    virtual bool rect_extents(Vector2 &) const { return false; }

protected:
    static void changed();
};

class RectangleShape2D : public Shape2D {
    ENG_CLASS(RectangleShape2D, Shape2D)
public:
    Vector2 get_extents() const { return extents_; }
    void set_extents(const Vector2 &e);
    bool rect_extents(Vector2 &out) const override {
        out = extents_;
        return true;
    }

private:
    Vector2 extents_{10, 10};
};

// A shape owner: only a direct child of a collision object contributes, as in the engine.
class CollisionShape2D : public Node2D {
    ENG_CLASS(CollisionShape2D, Node2D)
public:
    Ref<Shape2D> get_shape() const { return shape_; }
    void set_shape(const Ref<Shape2D> &shape);
    bool is_disabled() const { return disabled_; }
    void set_disabled(bool d);

private:
    Ref<Shape2D> shape_;
    bool disabled_ = false;
    void owner_changed();
};

} // namespace eng
