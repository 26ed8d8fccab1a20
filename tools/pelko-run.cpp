// The headless runner: loads the game library the way the engine does, starts the data pack's main
// scene on the stand-in and plays it for a fixed number of frames with a scripted input.

#include "Runner.hpp"

#include "runtime/Log.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include <MainScene.hpp>
#include <Services.hpp>

#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every class of the library in its place; a class the library does not register yet is skipped.
const char *const kClassOrder[] = {
    "AchievementsCore", "EnemyController", "GameArea", "GameEntity", "GameObject", "HUD",
    "PickupController", "MapHelper", "PelkoNative", "SpellBasic", "SamplePlayer", "Unit",
    "ArrowTrap", "Coin", "Door", "Lava", "Life", "NPC",
    "Platform", "Player", "Portal", "SeaMine", "Spike", "SpikeTrap",
};

// The library path the data pack's .gdnlib names; the runner puts the built library in its place.
const char *const kPackLibrary = "res://bin/libpelkonative.so";

// The defaults alone make a full run: 600 frames of 1/60 s are 10 seconds of game time. An empty
// trace_file or png_dir switches that output off, and an empty library is filled in by main before
// run sees it.
struct Options {
    std::string data = PELKO_DATA_DIR;
    std::string scene = "res://main.tscn";
    int64_t frames = 600;
    double delta = 1.0 / 60.0;
    std::string input_file; // "" plays the built-in input
    std::string user_dir;
    std::string trace_file;
    std::string png_dir;
    bool classes = false;
    // Kept apart from seed because 0 is itself a seed a caller may ask for.
    bool has_seed = false;
    int64_t seed = 0;
    std::string library;
};

// Built from the executable's own path, so the working directory plays no part:
// /opt/game/bin/pelko-run gives /opt/game/bin/../lib/libpelkonative.so. When the link cannot be
// read, the bare file name is left for the loader to find.
std::string default_library_path() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero; asking for one byte less than the buffer keeps room for
    // the one added below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "libpelkonative.so";
    buf[n] = 0;
    std::string exe(buf);
    std::string dir = exe.substr(0, exe.rfind('/'));
    return dir + "/../lib/libpelkonative.so";
}

void usage(FILE *to) {
    std::fprintf(to,
                 "usage: pelko-run [--data DIR] [--scene res://...] [--frames N] [--delta S] [--input FILE]\n"
                 "                 [--user-dir DIR] [--trace FILE] [--png DIR] [--seed N] [--library PATH]\n"
                 "                 [--classes]\n");
}

// Returns 2 so that a caller can report and leave in one statement; failures while loading,
// starting or writing results give 1 instead.
int bad_argument(const std::string &why) {
    std::fprintf(stderr, "pelko-run: %s\n", why.c_str());
    usage(stderr);
    return 2;
}

// Both bounds are inclusive, and out keeps its old value on failure, so a default is never half
// overwritten.
bool parse_int(const std::string &s, int64_t lo, int64_t hi, int64_t &out) {
    if (s.empty()) return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // reject a good number. The *end test refuses trailing text such as "12x".
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parse_real(const std::string &s, double &out) {
    if (s.empty()) return false;
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // An overflowing "1e999" becomes infinity and is refused here, together with a literal "inf"
    // or "nan", which strtod accepts.
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// 0 when the arguments are good; otherwise the exit status, the message written.
int parse_args(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value, so the loop does not read it as an option; a value that begins
        // with dashes is therefore taken as it stands.
        auto value = [&](std::string &out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--classes") {
            o.classes = true;
        } else if (a == "--help") {
            usage(stdout);
            // Nonzero to stop main, and negative so that it can be told from an error and turned
            // into exit status 0.
            return -1;
        } else if (a == "--data" || a == "--scene" || a == "--frames" || a == "--delta" || a == "--input" ||
                   a == "--user-dir" || a == "--trace" || a == "--png" || a == "--seed" || a == "--library") {
            // Empty values are refused because an empty string in Options means the option was not
            // given.
            if (!value(v) || v.empty()) return bad_argument(a + " needs a value");
            // A good --frames or --delta is stored by the condition that tests it; that condition
            // is then false and the chain ends without a message.
            if (a == "--data") o.data = v;
            else if (a == "--scene") o.scene = v;
            else if (a == "--input") o.input_file = v;
            else if (a == "--user-dir") o.user_dir = v;
            else if (a == "--trace") o.trace_file = v;
            else if (a == "--png") o.png_dir = v;
            else if (a == "--library") o.library = v;
            else if (a == "--frames" && !parse_int(v, 0, 100000000, o.frames))
                return bad_argument("--frames takes a whole number from 0 to 100000000, not '" + v + "'");
            else if (a == "--seed") {
                if (!parse_int(v, 0, 4294967295LL, o.seed))
                    return bad_argument("--seed takes a whole number from 0 to 4294967295, not '" + v + "'");
                o.has_seed = true;
            } else if (a == "--delta" && (!parse_real(v, o.delta) || o.delta <= 0 || o.delta > 1))
                return bad_argument("--delta takes seconds above 0 and at most 1, not '" + v + "'");
        } else {
            return bad_argument("unknown argument '" + a + "'");
        }
    }
    // These checks wait until the loop is done, so they see the last value of a repeated option
    // and cover the defaults too.
    if (o.scene.compare(0, 6, "res://") != 0) return bad_argument("--scene takes a res:// path, not '" + o.scene + "'");
    if (!std::filesystem::is_directory(o.data)) return bad_argument("--data: '" + o.data + "' is not a directory");
    if (!o.user_dir.empty() && !std::filesystem::is_directory(o.user_dir))
        return bad_argument("--user-dir: '" + o.user_dir + "' is not a directory");
    return 0;
}

// Needs the library loaded first, since it reads the script registry.
int print_classes() {
    int place = 0;
    for (const char *name : kClassOrder) {
        // Counts skipped names as well, so a class keeps its number whatever else is registered:
        // EnemyController is 2 even when AchievementsCore is absent.
        ++place;
        eng::ScriptClass *c = eng::ScriptRegistry::find(name);
        if (!c || !c->native) continue;
        std::printf("%d %s %s methods=%zu properties=%zu signals=%zu\n", place, c->name.c_str(), c->base_name.c_str(),
                    c->methods.size(), c->properties.size(), c->signals.size());
    }
    return 0;
}

bool read_file(const std::string &path, std::string &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    // An empty file counts as read and gives empty text; only a failed open or a read error
    // returns false.
    return !in.bad();
}

// Mixes two moments: last holds the final sampled frame, while the level name and the unit list
// are read from the tree now, after the game's quit call.
void print_summary(const Options &o, eng::SceneTree &tree, const runner::FrameSample &last, size_t picture_count) {
    eng::Node *loader = tree.get_root()->get_node_or_null(eng::NodePath("loader"));
    std::string level = loader ? eng::String(loader->call("getCurLevel")).std_str() : "";
    std::printf("pelko-run: %s, level \"%s\", %lld frames of %g s\n", o.scene.c_str(), level.c_str(),
                static_cast<long long>(o.frames), o.delta);
    const runner::PlayerSample &p = last.player;
    if (!p.present) std::printf("player: none\n");
    else std::printf("player: %s\n", runner::trace_line(last).c_str());
    std::printf("units: %d, objects: %d\n", last.units, last.objects);
    std::fputs(runner::unit_summary(tree).c_str(), stdout);
    const auto &unattached = eng::unattached_scripts();
    if (!unattached.empty()) {
        std::printf("scripts not attached (classes the library does not register yet):\n");
        for (const std::string &u : unattached) std::printf("  %s\n", u.c_str());
    }
    // These counts are only reported; logged errors do not change the exit status.
    int errors = 0, warnings = 0;
    for (const eng::LogLine &l : eng::Log::lines()) {
        if (l.kind == eng::LogLine::ERROR) ++errors;
        if (l.kind == eng::LogLine::WARNING) ++warnings;
    }
    std::printf("engine log: %d errors, %d warnings\n", errors, warnings);
    if (!o.png_dir.empty()) std::printf("pictures: %zu in %s\n", picture_count, o.png_dir.c_str());
}

int run(const Options &o) {
    runner::InputPlan plan;
    std::string text = runner::kBuiltInInput, input_name = "built-in input", error;
    if (!o.input_file.empty()) {
        if (!read_file(o.input_file, text)) return bad_argument("--input: cannot read '" + o.input_file + "'");
        input_name = o.input_file;
    }
    if (!plan.parse(text, input_name, &error)) return bad_argument("--input: " + error);
    FILE *trace = nullptr;
    // Opened before the game starts, so an unwritable path fails at once and not after a long run.
    // An existing file is emptied here, even if the start then fails.
    if (!o.trace_file.empty() && !(trace = std::fopen(o.trace_file.c_str(), "wb")))
        return bad_argument("--trace: cannot write '" + o.trace_file + "'");

    eng::set_resource_root(o.data);
    eng::set_native_library_override(kPackLibrary, o.library);
    eng::clear_unattached_scripts();
    eng::SceneTree tree;
    // Where the library's random generator takes its seed from: the root is there before any node.
    if (o.has_seed) tree.get_root()->set_meta("random_seed", o.seed);
    datapack::MainSceneOptions start;
    start.user_dir = o.user_dir;
    if (!datapack::start_main_scene(tree, o.scene, start, &error)) {
        if (trace) std::fclose(trace);
        std::fprintf(stderr, "pelko-run: %s\n", error.c_str());
        return 1;
    }
    std::string unknown;
    int line = 0;
    if (plan.find_unknown_action(&unknown, &line)) {
        if (trace) std::fclose(trace);
        return bad_argument("--input: " + input_name + ":" + std::to_string(line) + ": unknown action '" + unknown +
                            "'");
    }

    std::vector<std::pair<double, double>> path;
    // Frame -1 is the state before any input or tick; with --frames 0 it is what the summary
    // shows.
    runner::FrameSample last = runner::sample(tree, -1);
    for (int64_t f = 0; f < o.frames; ++f) {
        // Input goes in before the tick and the sample is taken after it, so trace line f shows
        // the result of frame f's input. For a hold of 10-12, the press comes before tick 10 and
        // the release before tick 13.
        runner::dispatch(plan.changes_at(f));
        tree.iteration(o.delta);
        last = runner::sample(tree, f);
        // Frames without a position add no point, so path can be shorter than the run and its
        // index is not a frame number.
        if (last.player.has_position) path.emplace_back(last.player.x, last.player.y);
        if (trace) std::fprintf(trace, "%s\n", runner::trace_line(last).c_str());
    }
    // The game ends as it does when quit: the tracker writes its store.
    if (eng::Node *game = tree.get_root()->get_node_or_null(eng::NodePath("Root")))
        if (game->has_method("quit")) game->call("quit");
    // Buffered lines may reach the disk only on closing, so a full disk can first show up here.
    if (trace && std::fclose(trace) != 0) {
        std::fprintf(stderr, "pelko-run: cannot write '%s'\n", o.trace_file.c_str());
        return 1;
    }
    std::vector<std::string> pictures;
    // Drawn while the tree still exists; the trace is already closed, so a failure here does not
    // cost it.
    if (!o.png_dir.empty() && !runner::write_pictures(tree, o.png_dir, path, &pictures, &error)) {
        std::fprintf(stderr, "pelko-run: %s\n", error.c_str());
        return 1;
    }
    print_summary(o, tree, last, pictures.size());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (int status = parse_args(argc, argv, o)) return status < 0 ? 0 : status;
    // Filled in after parsing, so a path given with --library wins.
    if (o.library.empty()) o.library = default_library_path();

    datapack::register_scripts();
    if (!eng::load_plugin(o.library)) {
        std::fprintf(stderr, "pelko-run: cannot load the game library: %s", eng::Log::errors_text().c_str());
        return 1;
    }
    // Listing comes after loading because the library registers the classes, and it returns before
    // any scene is started.
    if (o.classes) return print_classes();
    return run(o);
}
