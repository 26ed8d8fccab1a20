/*
 * Holds one engine reference per non-null handle. Pointer construction, copying, assignment and
 * release all go through reset(), so the count changes in one place.
 */
#pragma once
// A counted handle to an engine reference (resources, images, path graphs).

#include "GodotGlobal.hpp"
#include "Object.hpp"

namespace godot {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(T *p) { reset(p); }
    Ref(const Ref &o) { reset(o.ptr_); }
    template <class U> Ref(const Ref<U> &o) { reset(Object::cast_to<T>(o.ptr())); }
    Ref(const Variant &v) { reset(Object::cast_to<T>(Object::___get_from_variant(v))); }
    Ref &operator=(const Ref &o) {
        reset(o.ptr_);
        return *this;
    }
    ~Ref() { unref(); }

    T *ptr() const { return ptr_; }
    T *operator->() const { return ptr_; }
    T &operator*() const { return *ptr_; }
    bool is_valid() const { return ptr_ != nullptr; }
    bool is_null() const { return ptr_ == nullptr; }
    void unref() { reset(nullptr); }
    // A null handle becomes a nil Variant, not an OBJECT holding null.
    operator Variant() const { return ptr_ ? Variant(static_cast<const Object *>(ptr_)) : Variant(); }
    bool operator==(const Ref &o) const { return ptr_ == o.ptr_; }
    bool operator!=(const Ref &o) const { return ptr_ != o.ptr_; }

private:
    T *ptr_ = nullptr;
    void reset(T *p) {
        // Self-assignment stops here, leaving the count untouched.
        if (p == ptr_) return;
        // Takes the new reference before dropping the old one, because freeing the old object
        // could release the last other reference to p.
        if (p) api->godot_object_reference(p->_owner);
        T *old = ptr_;
        ptr_ = p;
        if (old) api->godot_object_unreference(old->_owner); // frees the object (and its wrapper) at zero
    }
};

} // namespace godot
