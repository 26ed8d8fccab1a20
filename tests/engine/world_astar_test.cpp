// A*: paths are valid (consecutive points connected, both ends included) and shortest under the
// cost "distance times the weight of the point entered", on small graphs with known optima.

#include "runtime/Log.hpp"
#include "runtime/world/AStar.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace eng;

namespace {

// From 0 to 2 straight through point 1 of the given weight, or round through point 3 at the
// given height above it.
void diamond(AStar &a, real_t weight, real_t detour_height) {
    a.add_point(0, Vector3(0, 0, 0));
    a.add_point(1, Vector3(1, 0, 0), weight);
    a.add_point(2, Vector3(2, 0, 0));
    a.add_point(3, Vector3(1, detour_height, 0));
    a.connect_points(0, 1);
    a.connect_points(1, 2);
    a.connect_points(0, 3);
    a.connect_points(3, 2);
}

// Points on a w x h grid, id = y * w + x, 4-connected both ways except through walls.
void grid(AStar &a, int w, int h, const std::function<bool(int, int)> &wall = nullptr) {
    auto open = [&](int x, int y) { return !wall || !wall(x, y); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (open(x, y)) a.add_point(y * w + x, Vector3(real_t(x), real_t(y), 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!open(x, y)) continue;
            if (x + 1 < w && open(x + 1, y)) a.connect_points(y * w + x, y * w + x + 1);
            if (y + 1 < h && open(x, y + 1)) a.connect_points(y * w + x, (y + 1) * w + x);
        }
}

struct PathCase {
    const char *name;
    std::function<void(AStar &)> build;
    int64_t from, to;
    double cost;    // the optimum; < 0: no path
    size_t points;  // the path's length in points (0: empty)
    bool error;
    double weight_of_1 = 1; // the weight scale the case gives point 1
};

const PathCase kPaths[] = {
    {"straight line",
     [](AStar &a) {
         for (int i = 0; i < 4; ++i) a.add_point(i + 1, Vector3(real_t(i), 0, 0));
         for (int i = 1; i < 4; ++i) a.connect_points(i, i + 1);
     },
     1, 4, 3.0, 4, false},
    {"detour around a wall",
     // A wall at x = 2 open only in the bottom row: from (0,0) to (4,0) goes down and back up.
     [](AStar &a) { grid(a, 5, 3, [](int x, int y) { return x == 2 && y < 2; }); }, 0, 4, 8.0, 9, false},
    {"heavy point avoided",
     [](AStar &a) { diamond(a, 5, 1); },
     0, 2, 2 * std::sqrt(2.0), 3, false, 5},
    {"heavy point taken when the detour costs more",
     [](AStar &a) { diamond(a, 1.5f, 3); },
     0, 2, 2.5, 3, false, 1.5},
    {"unreachable", [](AStar &a) { grid(a, 5, 3, [](int x, int) { return x == 2; }); }, 0, 4, -1, 0, false},
    {"one-way edge against its direction",
     [](AStar &a) {
         a.add_point(0, Vector3(0, 0, 0));
         a.add_point(1, Vector3(1, 0, 0));
         a.connect_points(0, 1, false);
     },
     1, 0, -1, 0, false},
    {"same point", [](AStar &a) { grid(a, 3, 3); }, 4, 4, 0.0, 1, false},
    {"missing id", [](AStar &a) { grid(a, 3, 3); }, 0, 99, -1, 0, true},
    {"moved point changes the optimum",
     [](AStar &a) {
         grid(a, 3, 1);
         a.add_point(1, Vector3(1, 4, 0)); // the middle point moves away, its connections stay
     },
     0, 2, 2 * std::sqrt(17.0), 3, false},
    {"removed point cuts the way", [](AStar &a) {
         grid(a, 3, 1);
         a.remove_point(1);
     },
     0, 2, -1, 0, false},
};

class AStarPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(AStarPaths, ValidAndShortest) {
    const PathCase &c = GetParam();
    Log::clear();
    Ref<AStar> a(new AStar());
    c.build(*a);
    godot::PoolIntArray ids = a->get_id_path(c.from, c.to);
    Array points = a->get_point_path(c.from, c.to);
    EXPECT_EQ(!Log::errors_text().empty(), c.error) << Log::errors_text();
    ASSERT_EQ(size_t(ids.size()), c.points);
    ASSERT_EQ(size_t(points.size()), c.points);
    if (c.points == 0) return;
    EXPECT_EQ(ids[0], c.from);
    EXPECT_EQ(ids[ids.size() - 1], c.to);
    double cost = 0;
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(Vector3(points[i]), a->get_point_position(ids[i]));
        if (i == 0) continue;
        EXPECT_TRUE(a->are_points_connected(ids[i - 1], ids[i])) << ids[i - 1] << "-" << ids[i];
        Vector3 p = a->get_point_position(ids[i - 1]), q = a->get_point_position(ids[i]);
        cost += double(p.distance_to(q)) * (ids[i] == 1 ? c.weight_of_1 : 1.0);
    }
    EXPECT_NEAR(cost, c.cost, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Table, AStarPaths, ::testing::ValuesIn(kPaths), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(AStar, GraphEditsAndRefusals) {
    Log::clear();
    Ref<AStar> a(new AStar());
    EXPECT_EQ(a->get_closest_point(Vector3(1, 1, 0)), -1);
    EXPECT_EQ(a->get_available_point_id(), 1);
    a->add_point(-1, Vector3());
    a->add_point(5, Vector3(), 0.5f);
    EXPECT_FALSE(a->has_point(-1));
    EXPECT_FALSE(a->has_point(5));
    EXPECT_EQ(Log::count("AStar::add_point"), 2);

    grid(*a, 3, 3);
    EXPECT_EQ(a->get_available_point_id(), 9);
    EXPECT_EQ(a->get_closest_point(Vector3(1.4f, 1.6f, 0)), 7);
    EXPECT_EQ(a->get_closest_point(Vector3(0.5f, 0, 0)), 0); // a tie goes to the lower id
    a->disconnect_points(3, 4);
    EXPECT_FALSE(a->are_points_connected(4, 3));
    a->connect_points(3, 4, false);
    EXPECT_TRUE(a->are_points_connected(4, 3)); // either direction counts
    a->remove_point(4);
    EXPECT_FALSE(a->are_points_connected(3, 4));
    EXPECT_EQ(a->get_id_path(3, 5).size(), 5); // around the hole
    a->add_point(4, Vector3(1, 1, 0));          // a new point in the old slot has no connections
    EXPECT_EQ(a->get_id_path(3, 4).size(), 0);
    a->clear();
    EXPECT_FALSE(a->has_point(0));
}

TEST(AStar, APointWithMoreConnectionsThanFitInPlace) {
    Log::clear();
    Ref<AStar> a(new AStar());
    a->add_point(0, Vector3());
    for (int i = 1; i <= 10; ++i) {
        double t = i * 2 * M_PI / 10;
        a->add_point(i, Vector3(real_t(std::cos(t)), real_t(std::sin(t)), 0));
        a->connect_points(0, i);
    }
    auto path = [&](int from, int to) {
        std::vector<int> out;
        for (int id : a->get_id_path(from, to)) out.push_back(id);
        return out;
    };
    EXPECT_EQ(path(9, 10), (std::vector<int>{9, 0, 10}));
    a->disconnect_points(0, 2); // a connection stored in place, refilled from the spill
    a->remove_point(3);
    EXPECT_FALSE(a->are_points_connected(0, 2));
    EXPECT_TRUE(a->are_points_connected(10, 0));
    EXPECT_EQ(path(2, 10), std::vector<int>{});
    EXPECT_EQ(path(10, 1), (std::vector<int>{10, 0, 1}));
    a->remove_point(0);
    for (int i : {1, 4, 10}) EXPECT_EQ(path(i, 5), std::vector<int>{}) << i;
    EXPECT_TRUE(Log::errors_text().empty()) << Log::errors_text();
}

} // namespace
