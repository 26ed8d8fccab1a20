#pragma once
// A handle to an object the data pack or the scene may free: kept by instance id, so a freed
// object reads as none instead of a dangling pointer.

#include <Godot.hpp>

#include <cstdint>

namespace pelko {

template <class T = godot::Object> class Handle {
public:
    Handle() = default;
    Handle(const godot::Object *obj) { set(obj); }

    void set(const godot::Object *obj) { id_ = obj ? obj->get_instance_id() : 0; }
    void clear() { id_ = 0; }
    T *get() const {
        if (!id_) return nullptr;
        godot::Object *o = godot::instance_from_id(id_);
        if constexpr (std::is_same<T, godot::Object>::value) return o;
        else return godot::Object::cast_to<T>(o);
    }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    uint64_t id() const { return id_; }

private:
    uint64_t id_ = 0;
};

} // namespace pelko
