// The engine's AStar on a 1000 x 1000 grid graph against a plain grid A* that knows the grid's
// shape (neighbours by index arithmetic). Both use the same costs, estimate, open list and tie
// rule, so their rates of expanded points compare the graph's indirection and nothing else.

#include "runtime/world/AStar.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 1000;

// Vertical walls every 100 columns, open alternately at the top and the bottom, so long paths
// snake through the level the way corridors do.
bool wall(int x, int y) {
    if (x % 100 != 50) return false;
    bool open_top = (x / 100) % 2 == 0;
    return open_top ? y >= 20 : y < kSide - 20;
}

int id_of(int x, int y) { return y * kSide + x; }

struct Query {
    int from, to;
};
const Query kQueries[] = {
    {id_of(0, 0), id_of(kSide - 1, kSide - 1)},
    {id_of(10, kSide / 2), id_of(kSide - 10, kSide / 3)},
    {id_of(kSide / 2 - 30, 100), id_of(kSide / 2 + 230, 900)},
};

eng::AStar &graph() {
    static eng::Ref<eng::AStar> g = [] {
        eng::Ref<eng::AStar> a(new eng::AStar());
        a->reserve(size_t(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (!wall(x, y)) a->add_point(id_of(x, y), godot::Vector3(float(x), float(y), 0));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (wall(x, y)) continue;
                if (x + 1 < kSide && !wall(x + 1, y)) a->connect_points(id_of(x, y), id_of(x + 1, y));
                if (y + 1 < kSide && !wall(x, y + 1)) a->connect_points(id_of(x, y), id_of(x, y + 1));
            }
        return a;
    }();
    return *g;
}

// The same search written for a grid alone.
class PlainGrid {
public:
    PlainGrid() : g_(size_t(kSide) * kSide), seen_(g_.size(), 0), closed_(g_.size(), 0), parent_(g_.size()) {}

    size_t expanded = 0;

    int search(int from, int to) { // the path's length in points, 0 when there is none
        expanded = 0;
        const uint32_t gen = ++gen_;
        const int gx = to % kSide, gy = to / kSide;
        // The engine estimates along the axes on a graph whose connections all run along one.
        auto h = [&](int i) { return std::fabs(double(i % kSide - gx)) + std::fabs(double(i / kSide - gy)); };
        auto later = [](const Open &a, const Open &b) { return a.f > b.f || (a.f == b.f && a.g < b.g); };
        heap_.clear();
        g_[size_t(from)] = 0;
        seen_[size_t(from)] = gen;
        parent_[size_t(from)] = -1;
        heap_.push_back(Open{h(from), 0, from});
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            Open cur = heap_.back();
            heap_.pop_back();
            size_t c = size_t(cur.i);
            if (closed_[c] == gen || cur.g > g_[c]) continue;
            closed_[c] = gen;
            ++expanded;
            if (cur.i == to) {
                int n = 0;
                for (int s = to; s >= 0; s = parent_[size_t(s)]) ++n;
                return n;
            }
            int x = cur.i % kSide, y = cur.i / kSide;
            const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || nx[k] >= kSide || ny[k] < 0 || ny[k] >= kSide || wall(nx[k], ny[k])) continue;
                int n = id_of(nx[k], ny[k]);
                size_t ns = size_t(n);
                if (closed_[ns] == gen) continue;
                double g = cur.g + 1.0;
                if (seen_[ns] == gen && g >= g_[ns]) continue;
                seen_[ns] = gen;
                g_[ns] = g;
                parent_[ns] = cur.i;
                heap_.push_back(Open{g + h(n), g, n});
                std::push_heap(heap_.begin(), heap_.end(), later);
            }
        }
        return 0;
    }

private:
    struct Open {
        double f, g;
        int i;
    };
    std::vector<double> g_;
    std::vector<uint32_t> seen_, closed_;
    std::vector<int> parent_;
    std::vector<Open> heap_;
    uint32_t gen_ = 0;
};

void BM_AStarGrid(benchmark::State &state) {
    eng::AStar &a = graph();
    const Query q = kQueries[state.range(0)];
    a.get_id_path(q.from, q.to); // warm: the scratch and the heap reach their size
    double expanded = 0;
    int points = 0;
    for (auto _ : state) {
        godot::PoolIntArray path = a.get_id_path(q.from, q.to);
        points = path.size();
        expanded += double(a.last_expanded());
        benchmark::DoNotOptimize(path);
    }
    state.counters["expanded/s"] = benchmark::Counter(expanded, benchmark::Counter::kIsRate);
    state.counters["path_points"] = points;
}

void BM_PlainGrid(benchmark::State &state) {
    static auto plain = std::make_unique<PlainGrid>();
    const Query q = kQueries[state.range(0)];
    plain->search(q.from, q.to);
    double expanded = 0;
    int points = 0;
    for (auto _ : state) {
        points = plain->search(q.from, q.to);
        expanded += double(plain->expanded);
        benchmark::DoNotOptimize(points);
    }
    state.counters["expanded/s"] = benchmark::Counter(expanded, benchmark::Counter::kIsRate);
    state.counters["path_points"] = points;
}

BENCHMARK(BM_AStarGrid)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainGrid)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
