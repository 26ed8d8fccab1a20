#pragma once
// The broad phase: a uniform grid of global space, each cell listing the slots of the objects
// whose bounds reach it, so a query looks only at its neighbourhood and a step of many areas
// and bodies stays linear in their number.

#include "runtime/physics/Box.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng {

struct GridSpan {
    int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool oversize = false; // listed apart: too large (or too far out) for cells
    bool inserted = false;
    bool operator==(const GridSpan &o) const {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && oversize == o.oversize;
    }
};

class Grid {
public:
    static constexpr double CELL = 128.0;
    static constexpr int64_t MAX_CELLS = 64; // per object; larger ones are always candidates

    static GridSpan span_of(const phys::Box &b) {
        GridSpan s;
        if (!range(b, s.x0, s.y0, s.x1, s.y1) || (s.x1 - s.x0 + 1) * (s.y1 - s.y0 + 1) > MAX_CELLS) s.oversize = true;
        return s;
    }

    void insert(int slot, GridSpan &s) {
        if (s.oversize) oversize_.push_back(slot);
        else
            for (int64_t y = s.y0; y <= s.y1; ++y)
                for (int64_t x = s.x0; x <= s.x1; ++x) cells_[key(x, y)].push_back(slot);
        s.inserted = true;
    }

    void remove(int slot, GridSpan &s) {
        if (!s.inserted) return;
        s.inserted = false;
        if (s.oversize) {
            erase_from(oversize_, slot);
            return;
        }
        for (int64_t y = s.y0; y <= s.y1; ++y)
            for (int64_t x = s.x0; x <= s.x1; ++x) {
                auto it = cells_.find(key(x, y));
                if (it == cells_.end()) continue;
                erase_from(it->second, slot);
                if (it->second.empty()) cells_.erase(it);
            }
    }

    // Calls f(slot) for every slot whose cells the box reaches (a slot may come more than once)
    // and for every oversize slot. False, without calls, when the box spans more cells than are
    // in use: the caller then walks all slots, which is cheaper.
    template <class F> bool query(const phys::Box &b, F f) const {
        int64_t x0, y0, x1, y1;
        if (!range(b, x0, y0, x1, y1)) return false;
        if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > double(cells_.size()) + 16) return false;
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t x = x0; x <= x1; ++x) {
                auto it = cells_.find(key(x, y));
                if (it == cells_.end()) continue;
                for (int slot : it->second) f(slot);
            }
        for (int slot : oversize_) f(slot);
        return true;
    }

private:
    std::unordered_map<uint64_t, std::vector<int>> cells_;
    std::vector<int> oversize_;

    static constexpr double LIMIT = 1 << 30;
    static bool range(const phys::Box &b, int64_t &x0, int64_t &y0, int64_t &x1, int64_t &y1) {
        if (!b.finite()) return false;
        double fx0 = std::floor(b.x0 / CELL), fy0 = std::floor(b.y0 / CELL);
        double fx1 = std::floor(b.x1 / CELL), fy1 = std::floor(b.y1 / CELL);
        // Every bound in range, and in order: an empty or turned box is listed apart as well.
        auto inRange = [](double v) { return v >= -LIMIT && v <= LIMIT; };
        if (!inRange(fx0) || !inRange(fy0) || !inRange(fx1) || !inRange(fy1) || fx0 > fx1 || fy0 > fy1) return false;
        x0 = int64_t(fx0);
        y0 = int64_t(fy0);
        x1 = int64_t(fx1);
        y1 = int64_t(fy1);
        return true;
    }
    static uint64_t key(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(y))) << 32) | uint32_t(int32_t(x)); }
    static void erase_from(std::vector<int> &v, int slot) {
        auto it = std::find(v.begin(), v.end(), slot);
        if (it == v.end()) return;
        *it = v.back();
        v.pop_back();
    }
};

} // namespace eng
