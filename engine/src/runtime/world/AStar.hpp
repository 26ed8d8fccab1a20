#pragma once
// A* over a graph of points in space. A step into a point costs the distance times that point's
// weight scale; the estimate is the straight distance, which never overestimates because weight
// scales are at least 1.
//
// Points live in dense slots so that a search touches arrays, not maps: the per-point search
// state is kept between searches and told apart by a generation number, and the open list is a
// binary heap whose storage is reused, so a search on a warm graph allocates only its answer.

#include "runtime/Object.hpp"

#include <PoolArrays.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

class AStar : public Reference {
    ENG_CLASS(AStar, Reference)
public:
    int64_t get_available_point_id() const; // one above the highest id, 1 for an empty graph
    // An existing id is moved and reweighted, its connections kept. Negative ids, weights below 1
    // and non-finite positions are engine errors.
    void add_point(int64_t id, const Vector3 &position, real_t weight_scale = 1);
    bool has_point(int64_t id) const;
    void remove_point(int64_t id);
    Vector3 get_point_position(int64_t id) const;
    void connect_points(int64_t from, int64_t to, bool bidirectional = true);
    void disconnect_points(int64_t a, int64_t b); // both directions
    bool are_points_connected(int64_t a, int64_t b) const; // in either direction
    int64_t get_closest_point(const Vector3 &to) const;   // -1 for an empty graph; ties: lowest id
    void clear();

    // Both ends included; [from] when from == to; empty when there is no way, and an engine error
    // with an empty answer for a missing id.
    godot::PoolIntArray get_id_path(int64_t from, int64_t to);
    Array get_point_path(int64_t from, int64_t to); // of Vector3 (there is no Vector3 pool type)

    size_t point_count() const { return index_.size(); }
    size_t last_expanded() const { return expanded_; } // points taken off the open list by the last search
    void reserve(size_t points);

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Hot {
        Vector3 pos;
        real_t weight;
    };
    struct Scratch {
        double g;
        uint32_t parent;
        uint32_t seen;   // generation in which g and parent were set
        uint32_t closed; // generation in which the point was expanded
    };
    struct Open {
        double f, g;
        uint32_t slot;
    };

    std::vector<Hot> hot_;
    std::vector<int64_t> ids_;
    std::vector<std::vector<uint32_t>> out_, in_;
    std::vector<uint32_t> free_slots_;
    std::unordered_map<int64_t, uint32_t> index_;
    std::vector<Scratch> scratch_;
    std::vector<Open> heap_;
    std::vector<uint32_t> path_;
    uint32_t generation_ = 0;
    size_t expanded_ = 0;

    uint32_t slot_of(int64_t id) const;
    bool resolve_ends(int64_t from, int64_t to, uint32_t &a, uint32_t &b, const char *method) const;
    bool search(uint32_t from, uint32_t to); // fills path_ (to ... from) on success
    static void unlink(std::vector<uint32_t> &list, uint32_t slot);
};

} // namespace eng
