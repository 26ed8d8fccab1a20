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

    // The object's class is checked once here: an id never answers another object, so while the id
    // is alive it names the same object, and its wrapper lives exactly as long.
    void set(const godot::Object *obj) {
        ptr_ = nullptr;
        id_ = 0;
        if (!obj) return;
        if constexpr (std::is_same<T, godot::Object>::value) ptr_ = godot::instance_from_id(obj->get_instance_id());
        else ptr_ = godot::Object::cast_to<T>(obj);
        if (ptr_) id_ = obj->get_instance_id();
    }
    void clear() { set(nullptr); }
    T *get() const { return id_ && godot::api->godot_instance_from_id(id_) ? ptr_ : nullptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    uint64_t id() const { return id_; }

private:
    uint64_t id_ = 0;
    T *ptr_ = nullptr;
};

} // namespace pelko
