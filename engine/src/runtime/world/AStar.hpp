#pragma once
// A* over a graph of points in space. A step into a point costs the distance times that point's
// weight scale; the estimate is the straight distance, which never overestimates because weight
// scales are at least 1. While every connection runs along one axis (grids, the game's path
// graph) the distance along the axes never overestimates either and is far closer, so searches
// over such graphs expand little more than the path itself; the paths are the same shortest ones.
//
// Points live in dense slots so that a search touches arrays, not maps: the per-point search
// state is kept between searches and told apart by a generation number, and the open list's
// storage is reused, so a search on a warm graph allocates only its answer. While every position
// and weight is a whole number on such a graph (the game's graphs are), every cost and estimate is
// whole and the open list is a ring of buckets by f, each taken last in, first out; otherwise a
// binary heap. Both expand points in order of f, so both find shortest paths.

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
    // What a search reads of a point, with the search's own marks next to it: one 32-byte
    // record, two to a cache line.
    struct Point {
        Vector3 pos;
        real_t weight;
        double g;        // valid when mark is this search's
        uint32_t parent;
        uint32_t mark;   // generation << 1, plus 1 once expanded
    };
    // 16 bytes: the heap is the other half of a search's memory traffic. g only breaks ties, so
    // single precision is enough for it; the exact g stays with the point.
    struct Open {
        double f;
        float g;
        uint32_t slot;
    };
    // A point's connections, the first few stored in place: a search then reads a point's
    // connections from the array it walks anyway (graphs are built row by row, so neighbours sit
    // in nearby slots) instead of from an allocation of their own. The rest spill into a list.
    struct Links {
        static constexpr uint32_t kInline = 6;
        uint32_t first[kInline];
        uint32_t count = 0;
        uint32_t spill = kNone; // index into spills_
    };

    std::vector<Point> points_;
    std::vector<int64_t> ids_;
    std::vector<Links> out_, in_;
    std::vector<std::vector<uint32_t>> spills_;
    std::vector<uint32_t> free_spills_;
    std::vector<uint32_t> free_slots_;
    std::unordered_map<int64_t, uint32_t> index_;
    std::vector<Open> heap_;
    bool axis_aligned_ = true; // every connection so far runs along one axis
    bool integral_ = true;     // every position and weight so far is a whole number
    double max_step_ = 0;      // at least the cost of every connection: the buckets' span
    std::vector<std::vector<uint32_t>> ring_;
    std::vector<uint32_t> path_;
    uint32_t generation_ = 0;
    size_t expanded_ = 0;

    uint32_t slot_of(int64_t id) const;
    bool resolve_ends(int64_t from, int64_t to, uint32_t &a, uint32_t &b, const char *method) const;
    bool search(uint32_t from, uint32_t to); // fills path_ (to ... from) on success
    // The open lists: both hand points out in order of f, so one search loop serves both. The
    // loop takes its list by value, so the list's counters stay in registers across the pushes.
    class HeapQueue;
    class BucketQueue;
    template <class Queue> bool search_with(uint32_t from, uint32_t to, Queue open);
    void note_step_costs(uint32_t slot); // widens max_step_ for the connections of a point
    uint32_t link_at(const Links &l, uint32_t i) const {
        return i < Links::kInline ? l.first[i] : spills_[l.spill][i - Links::kInline];
    }
    bool has_link(const Links &l, uint32_t slot) const;
    void add_link(Links &l, uint32_t slot);
    void remove_link(Links &l, uint32_t slot);
    void clear_links(Links &l);
};

} // namespace eng
