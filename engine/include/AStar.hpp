#pragma once

#include "PoolArrays.hpp"
#include "Reference.hpp"
#include "Vector3.hpp"

namespace godot {

// Step cost: distance times the weight scale of the point entered; estimate: straight distance.
class AStar : public Reference {
public:
    static const char *___get_class_name() { return "AStar"; }
    static AStar *_new(); // hold it in a Ref

    int64_t get_available_point_id() const;
    void add_point(int64_t id, const Vector3 &position, real_t weight_scale = 1); // an existing id is moved
    bool has_point(int64_t id) const;
    void remove_point(int64_t id);
    Vector3 get_point_position(int64_t id) const;
    void connect_points(int64_t id, int64_t to_id, bool bidirectional = true);
    void disconnect_points(int64_t id, int64_t to_id);
    bool are_points_connected(int64_t id, int64_t to_id) const;
    int64_t get_closest_point(const Vector3 &to_position) const; // -1 when empty
    void clear();
    PoolIntArray get_id_path(int64_t from_id, int64_t to_id);  // both ends included; empty when unreachable
    Array get_point_path(int64_t from_id, int64_t to_id);      // Vector3 elements (no Vector3 pool here)
};

} // namespace godot
