/*
 * Finds the cheapest path through a graph of points addressed by id, each step costing its length
 * times the weight of the point it enters. Ids map to slots in parallel arrays, and slots freed by
 * removal are handed out again. Adding and connecting points also keeps three facts about the
 * graph, axis_aligned_, integral_ and max_step_, from which a search picks its distance measure
 * and its queue. A search writes its costs, parents and marks into the points themselves and
 * leaves the route in path_, goal first, which the two path getters read backwards.
 */
#include "runtime/world/AStar.hpp"

#include "runtime/Log.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

double distance(const Vector3 &a, const Vector3 &b) {
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Equals distance() for points along one axis. As an estimate it needs every link to run along an
// axis: from (0,0,0) to (3,4,0) it gives 7, which a 5 long diagonal link would undercut.
double axis_distance(const Vector3 &a, const Vector3 &b) {
    return std::fabs(double(a.x) - b.x) + std::fabs(double(a.y) - b.y) + std::fabs(double(a.z) - b.z);
}

// Coinciding points pass too, as they differ on no axis.
bool along_one_axis(const Vector3 &a, const Vector3 &b) {
    return int(a.x != b.x) + int(a.y != b.y) + int(a.z != b.z) <= 1;
}

bool finite(const Vector3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whole numbers small enough that sums of distances between them stay exact in a double.
bool whole(double v) { return std::fabs(v) < double(1 << 24) && std::floor(v) == v; }
bool whole(const Vector3 &v) { return whole(v.x) && whole(v.y) && whole(v.z); }

// The ring of buckets spans every f the open list can hold at once: from the f being expanded to
// two connection costs above it. Wider graphs search with the heap.
constexpr size_t kMaxRing = size_t(1) << 16;

} // namespace

uint32_t AStar::slot_of(int64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? kNone : it->second;
}

// One above the highest id in use, so gaps left by removed points are not refilled; an empty graph
// starts at 1.
int64_t AStar::get_available_point_id() const {
    int64_t top = 0;
    for (auto &e : index_) top = std::max(top, e.first);
    return index_.empty() ? 1 : top + 1;
}

void AStar::reserve(size_t points) {
    points_.reserve(points);
    ids_.reserve(points);
    out_.reserve(points);
    in_.reserve(points);
    index_.reserve(points);
}

// An id already present keeps its connections and takes the new position and weight.
void AStar::add_point(int64_t id, const Vector3 &position, real_t weight_scale) {
    if (id < 0) {
        Log::error("AStar::add_point: id " + std::to_string(id) + " is negative.");
        return;
    }
    if (!finite(position)) {
        Log::error("AStar::add_point: the position of point " + std::to_string(id) + " is not finite.");
        return;
    }
    // A weight below 1 could make a step cheaper than its length, and the estimate would then
    // exceed the true cost. The negated test also turns away NaN.
    if (!(weight_scale >= 1) || !std::isfinite(weight_scale)) {
        Log::error("AStar::add_point: the weight scale of point " + std::to_string(id) + " must be at least 1.");
        return;
    }
    uint32_t s = slot_of(id);
    if (s == kNone) {
        // A freed slot has empty link lists already, since remove_point cleared them.
        if (!free_slots_.empty()) {
            s = free_slots_.back();
            free_slots_.pop_back();
        } else {
            s = uint32_t(points_.size());
            points_.push_back(Point{Vector3(), 1, 0, kNone, 0});
            ids_.push_back(-1);
            out_.emplace_back();
            in_.emplace_back();
        }
        ids_[s] = id;
        index_.emplace(id, s);
    } else if (out_[s].count || in_[s].count) {
        // A connected point that moves may take its connections off the axes.
        if (!(points_[s].pos == position)) axis_aligned_ = false;
    }
    points_[s].pos = position;
    points_[s].weight = weight_scale;
    // Like axis_aligned_, this flag only falls; removing the offending point does not raise it
    // again, clear() does.
    if (!whole(position) || !whole(weight_scale)) integral_ = false;
    note_step_costs(s);
}

// Raises max_step_ to the dearest link touching this slot. Both directions count, because a move
// changes the length of links in and out, and a new weight changes the cost of the links coming
// in. The value never shrinks when links go, so it stays an upper bound.
void AStar::note_step_costs(uint32_t s) {
    const Point &p = points_[s];
    for (uint32_t i = 0; i < out_[s].count; ++i) {
        const Point &n = points_[link_at(out_[s], i)];
        max_step_ = std::max(max_step_, distance(p.pos, n.pos) * double(n.weight));
    }
    for (uint32_t i = 0; i < in_[s].count; ++i) {
        const Point &n = points_[link_at(in_[s], i)];
        max_step_ = std::max(max_step_, distance(n.pos, p.pos) * double(p.weight));
    }
}

bool AStar::has_point(int64_t id) const { return index_.count(id) != 0; }

bool AStar::has_link(const Links &l, uint32_t slot) const {
    for (uint32_t i = 0; i < l.count; ++i)
        if (link_at(l, i) == slot) return true;
    return false;
}

// The first kInline links sit in the struct itself; link number i beyond them is entry i - kInline
// of a spill list, taken only when the first one overflows.
void AStar::add_link(Links &l, uint32_t slot) {
    if (l.count < Links::kInline) {
        l.first[l.count++] = slot;
        return;
    }
    if (l.spill == kNone) {
        if (free_spills_.empty()) {
            l.spill = uint32_t(spills_.size());
            spills_.emplace_back();
        } else {
            l.spill = free_spills_.back();
            free_spills_.pop_back();
        }
    }
    spills_[l.spill].push_back(slot);
    ++l.count;
}

void AStar::remove_link(Links &l, uint32_t slot) {
    for (uint32_t i = 0; i < l.count; ++i) {
        if (link_at(l, i) != slot) continue;
        uint32_t last = link_at(l, l.count - 1); // the last one fills the gap
        if (i < Links::kInline) l.first[i] = last;
        else spills_[l.spill][i - Links::kInline] = last;
        --l.count;
        // The count is already lowered here: with kInline + 1 links before, it now equals kInline,
        // the spill's single entry is popped and the list goes back to the free ones empty.
        if (l.count >= Links::kInline) spills_[l.spill].pop_back();
        if (l.count == Links::kInline) { // the spill list emptied: give it back
            free_spills_.push_back(l.spill);
            l.spill = kNone;
        }
        return;
    }
}

void AStar::clear_links(Links &l) {
    if (l.spill != kNone) {
        spills_[l.spill].clear();
        free_spills_.push_back(l.spill);
    }
    l = Links();
}

void AStar::remove_point(int64_t id) {
    uint32_t s = slot_of(id);
    if (s == kNone) {
        Log::error("AStar::remove_point: point " + std::to_string(id) + " does not exist.");
        return;
    }
    // Each link is stored twice, in out_ of its start and in_ of its end, so the neighbours must
    // drop their halves before this slot is reused. The loops may walk the lists of s meanwhile,
    // because no point links to itself.
    for (uint32_t i = 0; i < out_[s].count; ++i) remove_link(in_[link_at(out_[s], i)], s);
    for (uint32_t i = 0; i < in_[s].count; ++i) remove_link(out_[link_at(in_[s], i)], s);
    clear_links(out_[s]);
    clear_links(in_[s]);
    ids_[s] = -1;
    index_.erase(id);
    free_slots_.push_back(s);
}

Vector3 AStar::get_point_position(int64_t id) const {
    uint32_t s = slot_of(id);
    if (s == kNone) {
        Log::error("AStar::get_point_position: point " + std::to_string(id) + " does not exist.");
        return Vector3();
    }
    return points_[s].pos;
}

void AStar::connect_points(int64_t from, int64_t to, bool bidirectional) {
    uint32_t a = slot_of(from), b = slot_of(to);
    if (a == kNone || b == kNone) {
        Log::error("AStar::connect_points: point " + std::to_string(a == kNone ? from : to) + " does not exist.");
        return;
    }
    if (a == b) {
        Log::error("AStar::connect_points: can't connect point " + std::to_string(from) + " to itself.");
        return;
    }
    if (!along_one_axis(points_[a].pos, points_[b].pos)) axis_aligned_ = false;
    // Adds both halves of a link, or neither when it exists, so repeated calls make no duplicates.
    auto link = [this](uint32_t x, uint32_t y) {
        if (has_link(out_[x], y)) return;
        add_link(out_[x], y);
        add_link(in_[y], x);
    };
    link(a, b);
    if (bidirectional) link(b, a);
    // The slot a is an end of both new links, so one call covers them.
    note_step_costs(a);
}

void AStar::disconnect_points(int64_t id_a, int64_t id_b) {
    uint32_t a = slot_of(id_a), b = slot_of(id_b);
    if (a == kNone || b == kNone) {
        Log::error("AStar::disconnect_points: point " + std::to_string(a == kNone ? id_a : id_b) + " does not exist.");
        return;
    }
    // Clears both directions; remove_link does nothing for a link that is not there.
    remove_link(out_[a], b);
    remove_link(in_[b], a);
    remove_link(out_[b], a);
    remove_link(in_[a], b);
}

bool AStar::are_points_connected(int64_t id_a, int64_t id_b) const {
    uint32_t a = slot_of(id_a), b = slot_of(id_b);
    if (a == kNone || b == kNone) return false;
    return has_link(out_[a], b) || has_link(out_[b], a);
}

int64_t AStar::get_closest_point(const Vector3 &to) const {
    int64_t best = -1;
    double best_d = 0;
    for (uint32_t s = 0; s < ids_.size(); ++s) {
        if (ids_[s] < 0) continue;
        double d = distance(points_[s].pos, to);
        // Slot order depends on reuse, so equal distances are settled by the lower id. With no
        // points the answer stays -1.
        if (best < 0 || d < best_d || (d == best_d && ids_[s] < best)) {
            best = ids_[s];
            best_d = d;
        }
    }
    return best;
}

void AStar::clear() {
    points_.clear();
    ids_.clear();
    out_.clear();
    in_.clear();
    spills_.clear();
    free_spills_.clear();
    free_slots_.clear();
    index_.clear();
    heap_.clear();
    path_.clear();
    axis_aligned_ = true;
    integral_ = true;
    max_step_ = 0;
    ring_.clear();
}

bool AStar::resolve_ends(int64_t from, int64_t to, uint32_t &a, uint32_t &b, const char *method) const {
    a = slot_of(from);
    b = slot_of(to);
    if (a != kNone && b != kNone) return true;
    Log::error(std::string("AStar::") + method + ": point " + std::to_string(a == kNone ? from : to) +
               " does not exist.");
    return false;
}

// A min-heap on f; among equal f the deeper entry first, which expands fewer points.
class AStar::HeapQueue {
public:
    explicit HeapQueue(std::vector<Open> &heap) : heap_(heap) { heap_.clear(); }
    void push(uint32_t slot, double f, double g) {
        heap_.push_back(Open{f, float(g), slot});
        std::push_heap(heap_.begin(), heap_.end(), later);
    }
    bool pop(uint32_t &slot) {
        if (heap_.empty()) return false;
        std::pop_heap(heap_.begin(), heap_.end(), later);
        slot = heap_.back().slot;
        heap_.pop_back();
        return true;
    }
    void clear() { heap_.clear(); }

private:
    // The standard heap keeps its greatest element on top, so "later" stands in for "less" to
    // bring the smallest f up.
    static bool later(const Open &x, const Open &y) { return x.f > y.f || (x.f == y.f && x.g < y.g); }
    std::vector<Open> &heap_;
};

// Buckets by whole f on a ring that spans every f the open list can hold at once; each bucket is
// taken last in, first out, so among equal f the point reached last, mostly the deepest, goes first.
class AStar::BucketQueue {
public:
    // The size must be a power of two for the mask to work: on a ring of 32, f = 40 lands in
    // bucket 8. A ring of the right size is reused as it is, which relies on the search before
    // having left it empty.
    BucketQueue(std::vector<std::vector<uint32_t>> &ring, size_t size) : ring_(ring), mask_(size - 1) {
        if (ring_.size() != size) ring_.assign(size, {});
    }
    void push(uint32_t slot, double f, double) {
        int64_t whole = int64_t(f);
        // The first push sets the starting f; a later, lower one moves it back so that pop() does
        // not pass it by.
        if (!pending_ || whole < f_) f_ = whole;
        ring_[size_t(whole) & mask_].push_back(slot);
        ++pending_;
    }
    bool pop(uint32_t &slot) {
        if (!pending_) return false;
        while (ring_[size_t(f_) & mask_].empty()) ++f_;
        std::vector<uint32_t> &bucket = ring_[size_t(f_) & mask_];
        slot = bucket.back();
        bucket.pop_back();
        --pending_;
        return true;
    }
    void clear() {
        if (!pending_) return;
        for (auto &b : ring_) b.clear();
        pending_ = 0;
    }

private:
    std::vector<std::vector<uint32_t>> &ring_;
    size_t mask_;
    size_t pending_ = 0;
    int64_t f_ = 0;
};

template <class Queue> bool AStar::search_with(uint32_t from, uint32_t to, Queue open) {
    // Each search has its own pair of marks, so points need no reset: generation 5 uses 10 for
    // open and 11 for closed, and any other mark means not yet reached.
    const uint32_t open_mark = generation_ << 1, closed_mark = open_mark | 1;
    const Vector3 goal = points_[to].pos;
    // Along one axis the two distances are equal (the square root of a square is exact), and the
    // one along the axes needs no square root.
    const bool axis = axis_aligned_;
    auto metric = [axis](const Vector3 &a, const Vector3 &b) { return axis ? axis_distance(a, b) : distance(a, b); };
    auto estimate = [&](const Vector3 &at) { return metric(at, goal); };
    points_[from].g = 0;
    points_[from].parent = kNone;
    points_[from].mark = open_mark;
    open.push(from, estimate(points_[from].pos), 0);
    uint32_t slot;
    while (open.pop(slot)) {
        Point &cp = points_[slot];
        // With a consistent estimate the first entry of a point to come off the list carries its
        // best g; any later one is stale.
        if (cp.mark == closed_mark) continue;
        cp.mark = closed_mark;
        ++expanded_;
        if (slot == to) {
            for (uint32_t s = to; s != kNone; s = points_[s].parent) path_.push_back(s);
            open.clear();
            return true;
        }
        const Vector3 p = cp.pos;
        const double cg = cp.g;
        const Links &links = out_[slot];
        for (uint32_t i = 0; i < links.count; ++i) {
            uint32_t n = link_at(links, i);
            Point &np = points_[n];
            if (np.mark == closed_mark) continue;
            double g = cg + metric(p, np.pos) * double(np.weight);
            // A tie keeps the earlier parent. A better route pushes a second entry and leaves the
            // old one in the queue, to be skipped once the point is closed.
            if (np.mark == open_mark && g >= np.g) continue;
            np.mark = open_mark;
            np.g = g;
            np.parent = slot;
            open.push(n, g + estimate(np.pos), g);
        }
    }
    return false;
}

bool AStar::search(uint32_t from, uint32_t to) {
    expanded_ = 0;
    path_.clear();
    if (++generation_ >= 0x7FFFFFFFu) { // about to overflow the marks: forget every old one once
        for (Point &p : points_) p.mark = 0;
        generation_ = 1;
    }
    // Whole coordinates and weights with links along the axes make every f a whole number, so the
    // buckets lose nothing by truncating it.
    if (axis_aligned_ && integral_) {
        // A dearest step of 12 needs 2 * 12 + 1 = 25 buckets, rounded up to 32. With fewer, two
        // different f could share a bucket and come off in the wrong order.
        size_t ring = 1;
        while (ring < size_t(2 * max_step_) + 1 && ring <= kMaxRing) ring <<= 1;
        if (ring <= kMaxRing) return search_with(from, to, BucketQueue(ring_, ring));
    }
    return search_with(from, to, HeapQueue(heap_));
}

godot::PoolIntArray AStar::get_id_path(int64_t from, int64_t to) {
    godot::PoolIntArray out;
    uint32_t a, b;
    if (!resolve_ends(from, to, a, b, "get_id_path")) return out;
    // Start and goal in one point give a path of that point alone, while an unreachable goal gives
    // an empty one.
    if (a == b) {
        out.append(int(from));
        return out;
    }
    if (!search(a, b)) return out;
    for (size_t i = path_.size(); i-- > 0;) out.append(int(ids_[path_[i]]));
    return out;
}

Array AStar::get_point_path(int64_t from, int64_t to) {
    Array out;
    uint32_t a, b;
    if (!resolve_ends(from, to, a, b, "get_point_path")) return out;
    if (a == b) {
        out.append(points_[a].pos);
        return out;
    }
    if (!search(a, b)) return out;
    for (size_t i = path_.size(); i-- > 0;) out.append(points_[path_[i]].pos);
    return out;
}

// The braces hold defaults for the last argument: weight 1 and a two-way connection.
void AStar::_bind_methods() {
    bind_method<AStar>("get_available_point_id", &AStar::get_available_point_id);
    bind_method<AStar>("add_point", &AStar::add_point, {Variant(1.0)});
    bind_method<AStar>("has_point", &AStar::has_point);
    bind_method<AStar>("remove_point", &AStar::remove_point);
    bind_method<AStar>("get_point_position", &AStar::get_point_position);
    bind_method<AStar>("connect_points", &AStar::connect_points, {Variant(true)});
    bind_method<AStar>("disconnect_points", &AStar::disconnect_points);
    bind_method<AStar>("are_points_connected", &AStar::are_points_connected);
    bind_method<AStar>("get_closest_point", &AStar::get_closest_point);
    bind_method<AStar>("clear", &AStar::clear);
    bind_method<AStar>("get_id_path", &AStar::get_id_path);
    bind_method<AStar>("get_point_path", &AStar::get_point_path);
}

} // namespace eng
