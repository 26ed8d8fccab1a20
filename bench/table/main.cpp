// Every performance figure next to the reference it is held against, measured in one run, each
// the median of five repetitions, printed as a table: figure, reference, ratio, goal, met.

#include "scenes/Scenes.hpp"

#include "core/Calls.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Odd, so the sorted samples have a true middle: v[2] of five, which two unusually slow runs
// cannot push up to their own level.
constexpr int kRepetitions = 5;

// Wall time of one call of f, on the steady clock so that an adjustment of the system time cannot
// distort the interval.
template <class F> double seconds(F &&f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The median of the repetitions of a sample.
template <class F> double median(F &&sample) {
    std::vector<double> v;
    for (int i = 0; i < kRepetitions; ++i) v.push_back(sample());
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds a call of f, over `count` calls a repetition.
template <class F> double perCall(size_t count, F &&f) {
    // This call is outside the timing, so f runs 5 × count + 1 times in all: a count of 20 makes
    // 101 calls. Whatever f changes carries over from call to call.
    f(); // warm
    return median([&] { return seconds([&] { for (size_t i = 0; i < count; ++i) f(); }) / double(count); });
}

// One line of the table. The texts are formatted when the row is made, because units differ
// between rows and one row shows its ratio as a percentage; met is decided from the unrounded
// numbers.
struct Row {
    std::string figure, measured, reference;
    double ratio;
    std::string ratioText, goal;
    bool met;
};
// Filled by the row functions and printed by main, so the order of their calls is the order of the
// table.
std::vector<Row> rows;

// The pattern must hold exactly one conversion for a double. Text beyond 63 characters would be
// cut off, since snprintf keeps within the buffer.
std::string format(const char *fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}
std::string ms(double s) { return format("%.2f ms", s * 1e3); }
std::string us(double s) { return format("%.1f µs", s * 1e6); }
std::string ns(double s) { return format("%.2f ns", s * 1e9); }

// A row whose goal bounds the ratio of the figure to its reference from above.
void atMost(std::string figure, std::string measured, std::string reference, double ratio, double limit) {
    // The limit itself still meets the goal. The comparison uses the full ratio, so with a limit
    // of 1.5 a ratio of 1.504 prints as 1.50× and yet counts as missed.
    rows.push_back({std::move(figure), std::move(measured), std::move(reference), ratio, format("%.2f×", ratio),
                    format("≤ %g×", limit), ratio <= limit});
}

void pathRows() {
    bench::PathLevel &level = bench::pathLevel();
    bench::GridAStar grid(level);
    auto queries = bench::PathLevel::queries(64);
    // The worst query is the one that expands the most points.
    size_t worst = 0, most = 0;
    // An untimed pass picks the query by points expanded rather than by time, which keeps the
    // choice free of timing noise. On a tie the earlier query stays, as the comparison is strict.
    for (size_t i = 0; i < queries.size(); ++i) {
        level.area->call("findPath", queries[i].first, queries[i].second);
        if (level.graph()->last_expanded() > most) most = level.graph()->last_expanded(), worst = i;
    }
    auto engineQuery = [&](size_t i) {
        godot::PoolVector2Array p = level.area->call("findPath", queries[i].first, queries[i].second);
        benchmark::DoNotOptimize(p);
    };
    auto gridQuery = [&](size_t i) {
        benchmark::DoNotOptimize(grid.search(grid.pointId(queries[i].first), grid.pointId(queries[i].second)));
    };
    double engine = perCall(1, [&] { engineQuery(worst); });
    // Read right after the timing, while the graph's last query is still the worst one; another
    // findPath call in between would change the number in the row's label.
    size_t engineExpanded = level.graph()->last_expanded();
    double reference = perCall(1, [&] { gridQuery(worst); });
    atMost("worst `findPath` query, 1024×256 tiles (" + std::to_string(engineExpanded) + " points; grid A* " +
               std::to_string(grid.expanded) + ")",
           ms(engine), "grid A* with buckets " + ms(reference), engine / reference, 1.5);

    // Points expanded a second over every query.
    double expanded = 0, gridExpanded = 0;
    // Points are counted in a pass of their own, so that reading the counters stays out of the
    // timed loops below. Both searches get the same queries, but each rate uses its own count.
    for (size_t i = 0; i < queries.size(); ++i) {
        engineQuery(i);
        expanded += double(level.graph()->last_expanded());
        gridQuery(i);
        gridExpanded += double(grid.expanded);
    }
    // Total points over the median time of a whole round: 6.4 million points in 0.2 s would give
    // 32 M/s.
    double rate = expanded / median([&] { return seconds([&] { for (size_t i = 0; i < queries.size(); ++i) engineQuery(i); }); });
    double gridRate = gridExpanded / median([&] { return seconds([&] { for (size_t i = 0; i < queries.size(); ++i) gridQuery(i); }); });
    // Pushed directly because the goal here is an absolute rate from below, 20 million points a
    // second; the ratio to the grid search is shown but does not decide met.
    rows.push_back({"points expanded a second, 64 `findPath` queries", format("%.1f M/s", rate / 1e6),
                    "grid A* " + format("%.1f M/s", gridRate / 1e6), rate / gridRate, format("%.2f×", rate / gridRate),
                    "≥ 20 M/s", rate >= 20e6});
}

void unitRows() {
    constexpr int kFrames = 60;
    // Building the level is not timed. The five repetitions continue on the same level, so they
    // cover 300 successive frames, and each sample is the mean of its 60 frames.
    auto frame = [](int units) {
        bench::UnitsLevel level(units);
        return median([&] { return seconds([&] { for (int i = 0; i < kFrames; ++i) level.tree.iteration(1.0 / 60); }) / kFrames; });
    };
    double f200 = frame(200), f400 = frame(400);
    bench::RawUnits raw(200);
    double rawFrame = perCall(kFrames, [&] {
        raw.frame(1.0f / 60);
        benchmark::DoNotOptimize(raw.checksum());
    });
    // Seconds used per frame times 60 frames a second gives the share of the frame: 200 µs becomes
    // 0.012, shown as 1.20 %. The 2 % goal allows about 333 µs.
    double share = f200 * 60;
    rows.push_back({"one 60 Hz physics frame, 200 units with behaviour scripts", us(f200), "the frame " + ms(1.0 / 60),
                    share, format("%.2f %%", share * 100), "≤ 2 %", share <= 0.02});
    atMost("the same frame against a raw loop over a dense tile array", us(f200), "raw loop " + us(rawFrame), f200 / rawFrame, 25);
    // Twice the units should cost about twice the time; 2.05 leaves 2.5 % above linear growth.
    atMost("400 units against 200", us(f400), "200 units " + us(f200), f400 / f200, 2.05);
}

void callRow() {
    godot::Object *w = godot::Object::___get_from_variant(eng::from_object(bench::callScene().rootObject));
    double byName = perCall(1000000, [&] {
        godot::Variant r = pelko::callByName(w, "getLoader");
        benchmark::DoNotOptimize(r);
    });
    bench::LoaderHolder d;
    bench::LoaderSource *b = &d;
    // Passing the pointer through DoNotOptimize hides which object it points to, so the compiler
    // cannot replace the virtual call by a direct or inlined one.
    benchmark::DoNotOptimize(b);
    double direct = perCall(10000000, [&] {
        godot::Object *r = b->getLoader();
        benchmark::DoNotOptimize(r);
        // Makes the compiler assume memory has changed, so that it cannot carry loaded values over
        // from one round to the next.
        benchmark::ClobberMemory();
    });
    atMost("the library's call by name, a fresh argument array", ns(byName), "direct virtual call " + ns(direct),
           byName / direct, 50);
}

void mapRows() {
    bench::MapLevel &level = bench::mapLevel();
    // Built from the same level, so that the plain loops are measured against the map they are
    // compared with.
    bench::MapFloors floors(level);
    double back = perCall(2, [&] { level.backLayer(); });
    double backFloor = perCall(2, [&] { floors.backLayer(); });
    atMost("the map's back layer, 2000×500 cells", ms(back), "`get_cell` + `set_pixel` loop " + ms(backFloor),
           back / backFloor, 2);
    double update = perCall(4, [&] { level.updatePositions(); });
    double updateFloor = perCall(4, [&] { floors.updatePositions(); });
    atMost("one `updatePositions`, 500 objects", ms(update), "fills and uploads " + ms(updateFloor),
           update / updateFloor, 2);
}

void saveRow() {
    constexpr int kObjects = 1000;
    // Level and floor get the same object count and are built before the timing, so the ratio
    // compares the saving work alone.
    bench::SaveLevel level(kObjects);
    bench::SaveFloor floor(kObjects);
    double save = perCall(20, [&] { level.save(); });
    double fill = perCall(20, [&] { floor.fill(); });
    atMost("saving an area of 1000 objects", us(save), "a `Dictionary` of the same records " + us(fill), save / fill, 5);
}

} // namespace

int main() {
    pathRows();
    unitRows();
    callRow();
    mapRows();
    saveRow();
    std::printf("| figure | measured | reference | ratio | goal | met |\n|---|---|---|---|---|---|\n");
    int missed = 0;
    for (const Row &r : rows) {
        std::printf("| %s | %s | %s | %s | %s | %s |\n", r.figure.c_str(), r.measured.c_str(), r.reference.c_str(),
                    r.ratioText.c_str(), r.goal.c_str(), r.met ? "yes" : "no");
        // Missed goals show up in the table and the closing count; the exit status stays 0 either
        // way.
        missed += !r.met;
    }
    std::printf("\nmedians of %d repetitions; %d of %zu goals missed\n", kRepetitions, missed, rows.size());
    return 0;
}
