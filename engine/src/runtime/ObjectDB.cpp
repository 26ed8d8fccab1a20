// Instance ids: a pool of slots with generations, and the hooks through which the value types
// reach objects.

#include "runtime/Object.hpp"

#include <ObjectHooks.hpp>

namespace eng {

namespace {
// An id names a slot and the slot's generation. A freed slot goes back to the pool and its
// generation moves on, so the table stays as large as the most objects alive at once and a stale
// id never answers the object that reuses its slot. The first objects of a slot have generation 0,
// so their ids read as plain counts from kFirstId.
constexpr uint64_t kFirstId = 1000;
constexpr uint64_t kSlotBits = 32;
constexpr uint64_t kSlotMask = (uint64_t(1) << kSlotBits) - 1;
struct Slot {
    Object *obj = nullptr;
    uint32_t generation = 0;
};
struct ObjectTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> free; // slot indices, most recently freed last
    size_t live = 0;
};
ObjectTable &objects() {
    static ObjectTable t;
    return t;
}
uint64_t make_id(uint32_t slot, uint32_t generation) {
    return (uint64_t(generation) << kSlotBits) | (kFirstId + slot);
}
// The slot an id names, or null when the id names no slot or an earlier generation of one.
Slot *slot_of(uint64_t id) {
    ObjectTable &t = objects();
    uint64_t low = id & kSlotMask;
    if (low < kFirstId) return nullptr;
    uint64_t i = low - kFirstId;
    if (i >= t.slots.size()) return nullptr;
    Slot &s = t.slots[size_t(i)];
    return s.generation == uint32_t(id >> kSlotBits) ? &s : nullptr;
}

void install_value_hooks() {
    auto &h = godot::detail::object_hooks();
    h.get_instance_id = [](void *o) -> uint64_t { return static_cast<Object *>(o)->get_instance_id(); };
    h.from_instance_id = [](uint64_t id) -> void * { return ObjectDB::get(id); };
    h.to_string = [](void *o) -> String { return static_cast<Object *>(o)->to_string(); };
    h.reference = [](void *o) -> bool {
        auto *obj = static_cast<Object *>(o);
        if (!obj->is_reference()) return false;
        static_cast<Reference *>(obj)->reference();
        return true;
    };
    h.unreference = [](void *o) {
        auto *obj = static_cast<Object *>(o);
        if (obj->is_reference() && static_cast<Reference *>(obj)->unreference()) destroy(obj);
    };
}
struct HookInstaller {
    HookInstaller() { install_value_hooks(); }
} g_hook_installer;
} // namespace

Object *ObjectDB::get(uint64_t id) {
    Slot *s = slot_of(id);
    return s ? s->obj : nullptr;
}
size_t ObjectDB::count() { return objects().live; }
size_t ObjectDB::capacity() { return objects().slots.size(); }
uint64_t ObjectDB::add(Object *obj) {
    ObjectTable &t = objects();
    uint32_t i;
    if (!t.free.empty()) {
        i = t.free.back();
        t.free.pop_back();
    } else {
        i = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[i].obj = obj;
    ++t.live;
    return make_id(i, t.slots[i].generation);
}
void ObjectDB::remove(uint64_t id) {
    Slot *s = slot_of(id);
    if (!s || !s->obj) return;
    ObjectTable &t = objects();
    s->obj = nullptr;
    ++s->generation;
    t.free.push_back(uint32_t(s - t.slots.data()));
    --t.live;
}

Object *to_object(const Variant &v) { return static_cast<Object *>(v.as_object()); }
Variant from_object(const Object *obj) { return Variant::from_object(const_cast<Object *>(obj)); }

} // namespace eng
