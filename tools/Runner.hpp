#pragma once
// The headless runner's parts: the per-frame input script, what is read off the level every frame
// (the trace), the summary printed at the end, and the pictures.

#include "runtime/Node.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace runner {

// Keys stay in the order they are written, so the same run gives the same bytes.
using Json = nlohmann::ordered_json;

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
    // What is held on frame `frame`, as presses: a run that starts there starts with them.
    std::vector<Change> held_at(int64_t frame) const;
    // What changes when frame `frame` starts, compared with the frame before (in file order).
    std::vector<Change> changes_at(int64_t frame) const;
    bool held(const std::string &action, int64_t frame) const;
    // The last frame on which something is held; -1 for a script that holds nothing.
    int64_t last_frame() const;
    // Plays the script over again every `period` frames (0: once).
    void loop_every(int64_t period) { period_ = period; }

private:
    int64_t period_ = 0;
    struct Hold {
        std::string action;
        int64_t from, to; // inclusive
        int line;
    };
    std::vector<Hold> holds_;
    std::vector<std::string> actions_; // in order of first appearance
};

// The input the runner plays on the built-in demo: the player runs, jumps and double-jumps for a
// coin, saves, takes a second coin, throws shurikens and swings each sword grade on a trap until it
// dies, comes back where it saved, teleports to the start and runs on.
extern const char *const kBuiltInInput;
// The second built-in script, in the game mode whose last life lost ends the game: the player dies
// on the trap until it has no life left, and the game-over menu comes up.
extern const char *const kGameOverInput;
// The game mode the game-over script is played in: three lives and no continue.
constexpr int kGameOverMode = 2;

// Hands the frame's changes to the engine as action events (Input state first, then the listeners).
void dispatch(const std::vector<InputPlan::Change> &changes);

// ---- the level as it stands ----

// The nodes the trace and the summary read, looked up once per frame. Any of them may be missing.
struct Level {
    eng::SceneTree *tree = nullptr;
    eng::Node *loader = nullptr;
    eng::Node *area = nullptr;
    eng::Object *player = nullptr;
    eng::Node *hud = nullptr;
    eng::Transform2D to_area; // global positions into the area's own coordinates
};
Level look(eng::SceneTree &tree);

// A node's place in the area; false when it is not a 2D node.
bool place_in_area(const Level &level, eng::Node *node, double *x, double *y);
// The name of the display's menu that is up ("ContMenu", "GameOverMenu"...), "" when none.
std::string menu_up(const Level &level);
// Every unit under the area (nodes that answer isUnit), in tree order.
std::vector<eng::Node *> units_of(const Level &level);

// ---- the trace ----

// One trace line's fields, each read by its own function: a new field is one more row of the table
// in RunTrace.cpp. `frame` counts the physics frames run so far: 0 is the level as built.
Json trace_record(const Level &level, int64_t frame);
// The fields' names and what each holds, for the help text.
std::vector<std::pair<std::string, std::string>> trace_fields();

// ---- the state hash ----

// The state in one canonical text: the clock, the area, every unit (place, health, flags) and
// every world object (place, state) by its path in the area, and the saved-game store with its
// keys sorted; reals by their bits.
std::string state_text(const Level &level, int64_t frame);
// That text hashed (FNV-1a, 64 bits).
uint64_t state_hash(const Level &level, int64_t frame);
uint64_t text_hash(const std::string &text);
// A value in the same canonical text (dictionaries by sorted keys, reals by their bits).
std::string canonical_text(const eng::Variant &value);
std::string hash_text(uint64_t hash); // 16 hex digits

// ---- what the engine holds ----

// The engine's counts, for a long run to show that nothing grows: objects alive and the object
// table's slots, nodes in the tree, signal connections of those nodes, engine log lines, and the
// process's resident memory.
struct EngineCounts {
    size_t objects = 0, table = 0, nodes = 0, connections = 0, log_lines = 0, log_dropped = 0, resident_kb = 0;
};
EngineCounts engine_counts(eng::SceneTree &tree);
std::string counts_text(const EngineCounts &c);

// ---- saves ----

// Saves the game as the save menu does (the area's full record, the level to come back to) and
// writes the store to `path` in the save file's format; *store_hash is the store's canonical hash.
bool save_game(eng::SceneTree &tree, const std::string &path, uint64_t *store_hash, std::string *error);
// Loads a save that save_game wrote the way a saved game loads from disk: the store becomes the
// save's and the saved level is built, with no physics frame in between. `dir` becomes the game's
// user folder, where the save is put.
bool restore_game(eng::SceneTree &tree, const std::string &path, const std::string &dir, std::string *error);

// ---- the run, as the summary tells it ----

struct Point {
    double x, y;
};

// How the player fared over the run, from what it shows frame by frame.
struct PlayerStory {
    int hurts = 0;    // frames on which its health dropped
    int deaths = 0;   // alive, then dead
    int respawns = 0; // dead, then alive
    int thrown = 0;   // its projectiles (group "spell") that appeared
    int faded = 0;    // of those, the ones that are gone again
    double farthest = 0; // the longest way one of them flew, in the area's units
    std::vector<std::pair<std::string, int>> swings; // sword instances placed under its sprite, by grade in order of use
    int teleports = 0;                 // "Teleport" animations started
    void add(const Level &level);

private:
    bool seen_ = false;
    double last_health_ = 0;
    std::map<uint64_t, Point> flying_; // projectile id -> where it was first seen
    std::map<uint64_t, Point> last_at_;
    std::vector<uint64_t> swords_;
    std::string last_animation_;
};

// What the level's platforms, spike traps, arrow traps and sea mines did, watched once a frame.
struct TrapWatch {
    struct Trap {
        std::string kind; // the object's "type"
        bool seen = false;
        Point from{0, 0}, to{0, 0};   // where it stood at the first and the last look
        int count = 0;                // frames carrying the player, hits on it, arrows shot, warning beeps
        double low = 0, high = 0;     // a platform: the player's lowest and highest place while carried
        double reach = 0;             // an arrow trap: the farthest an arrow got from it
        std::vector<uint64_t> spikes; // a sea mine: the spikes seen in flight
        bool burst = false;
    };
    std::map<std::string, Trap> traps;
    std::vector<std::string> order; // names in order of first sight
    bool has_health = false;
    double last_health = 0; // the player's, at the last look: a drop is a hit
    void add(const Level &level);
    std::vector<std::string> lines() const; // one per object, in words
};

// The run's story, frame by frame: the areas entered, what the player picked up, the enemies seen
// dying, the games saved to disk and the menus that came up.
struct Story {
    struct Event {
        int64_t frame;
        std::string what;
    };
    std::vector<std::string> areas;     // in the order entered
    std::map<std::string, int> pickups; // by the pickup's type
    std::vector<std::string> kills;     // the enemies' names, in the order they died
    std::vector<std::string> vanished;  // enemies removed while alive, in order
    int saves = 0;                      // games saved to disk
    std::vector<Event> events;          // areas entered, saves, deaths, menus, in order
    void add(const Level &level, int64_t frame);

private:
    uint64_t area_id_ = 0;
    struct Seen {
        std::string type;
        double x, y;
        bool gone; // used, or on its way out
    };
    std::map<uint64_t, Seen> pickups_seen_;
    struct Enemy {
        std::string name;
        bool alive;
    };
    std::map<uint64_t, Enemy> enemies_;
    std::string menu_;
    double player_x_ = 0, player_y_ = 0, player_health_ = 0;
    bool player_seen_ = false;
};

// What the runner saw over the whole run, beyond the level's last state.
struct RunFacts {
    std::string scene;
    int64_t frames = 0;
    double delta = 0;
    std::string input;               // where the input came from, for people
    int64_t loading_done_frame = -1; // the first frame at which the loader's loading hand-shake had completed
    std::string log_file;            // "" when --log was not given
    std::string picture_dir;         // "" when --png was not given
    size_t pictures = 0;
    std::string standard_error;      // what the library wrote to standard error during the run
    std::string state_hash;          // at the last frame
    PlayerStory player;
    TrapWatch traps;
    Story story;
};

// The summary's lines, each section from its own function: a new line is one more row of the table
// in RunSummary.cpp.
std::vector<std::string> summary_lines(const Level &level, const RunFacts &facts);
// The engine log as --log writes it: one "kind: text" line each.
std::string engine_log_text();

// ---- pictures ----

// Where each unit (by node name) and the player have been, frame by frame, since the current area
// was entered.
struct Paths {
    std::vector<Point> player;
    std::map<std::string, std::vector<Point>> units;
    std::vector<std::string> unit_order; // names in order of first sight
    uint64_t area_id = 0;                // the area they were walked in
    void add(const Level &level);
};

// A colour of the pictures and what it marks, for the help text and the README.
struct LegendEntry {
    const char *what;
    uint8_t r, g, b;
};
const std::vector<LegendEntry> &legend();

// The level's tiles, objects, units and the paths so far, one pixel per unit of the area, as
// `dir/name`; the file's name goes to *written.
bool write_level_picture(const Level &level, const Paths &paths, const std::string &dir, const std::string &name,
                         std::vector<std::string> *written, std::string *error);
// map_*.png: the map's layer textures when the map has painted them; map.png: the four, each over
// the one before, as the map shows them.
bool write_map_pictures(const Level &level, const std::string &dir, std::vector<std::string> *written,
                        std::string *error);

} // namespace runner
