#pragma once
// The headless runner's parts: the per-frame input script, what is read off the level every
// frame (the trace), and the pictures drawn at the end.

#include "runtime/Node.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace runner {

// ---- input ----

// Which actions are held on which frames. A line is `FRAME action...` (pressed on that frame and
// released on the next) or `FROM-TO action...` (held from FROM through TO); `#` starts a comment.
class InputPlan {
public:
    // False with "name:line: reason" in *error for a malformed line.
    bool parse(const std::string &text, const std::string &name, std::string *error);
    // The first action the engine's input map does not know, with its line; false when all are known.
    bool find_unknown_action(std::string *action, int *line) const;

    struct Change {
        std::string action;
        bool pressed;
    };
    // What changes when frame `frame` starts, compared with the frame before (in file order).
    std::vector<Change> changes_at(int64_t frame) const;
    bool held(const std::string &action, int64_t frame) const;

private:
    struct Hold {
        std::string action;
        int64_t from, to; // inclusive
        int line;
    };
    std::vector<Hold> holds_;
    std::vector<std::string> actions_; // in order of first appearance
};

// The input the runner plays when it is given none: walk right, jump over the first spikes, go on.
extern const char *const kBuiltInInput;

// Hands the frame's changes to the engine as action events (Input state first, then the listeners).
void dispatch(const std::vector<InputPlan::Change> &changes);

// ---- the level, frame by frame ----

struct PlayerSample {
    bool present = false;
    bool has_position = false, has_velocity = false;
    double x = 0, y = 0, vx = 0, vy = 0;
    // Read by name; nil when the player does not answer it.
    eng::Variant health, gold, score, lives;
};

struct FrameSample {
    int64_t frame = 0;
    PlayerSample player;
    int units = 0;   // nodes under the area that answer isUnit
    int objects = 0; // nodes under the area that carry "type" metadata
};

// What the loader's current area and player are like now.
FrameSample sample(eng::SceneTree &tree, int64_t frame);
// One JSON line (no line end): the same sample always gives the same bytes.
std::string trace_line(const FrameSample &s);
std::string unit_summary(eng::SceneTree &tree); // one indented line per unit under the area

// ---- pictures ----

// level.png: tiles, objects, units and the player's path over the run; map_*.png: the map's
// layer textures when the map has painted them. The names written go to *written.
bool write_pictures(eng::SceneTree &tree, const std::string &dir, const std::vector<std::pair<double, double>> &path,
                    std::vector<std::string> *written, std::string *error);

} // namespace runner
