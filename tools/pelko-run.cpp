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

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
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
// The default for --scene, and one half of the test in run() that makes an unknown action in the
// built-in script an error instead of a run without input.
const char *const kDemoScene = "res://main.tscn";

// The defaults describe a run without arguments. The rows of option_table() write into this while
// parse_args walks the command line, main fills in an empty library path, and run() takes its own
// copy.
struct Options {
    std::string data = PELKO_DATA_DIR;
    std::string scene = kDemoScene;
    int64_t frames = 600;
    // Tells a typed --frames 600 from the default 600: run() works the length out from the script
    // when this is false, and parse_args compares --from-frame with --frames when it is true.
    bool frames_given = false;
    std::string script = "demo"; // the built-in script played without --input
    bool loop = false;
    int64_t hash_every = 0;   // 0: the state hash only at the end
    int64_t counts_every = 0; // 0: the engine's counts only at the end
    std::string state_file;   // the state text at the end, "" for none
    int64_t save_every = 0;   // 0: no saves by the runner
    std::string save_dir;
    std::string restore_file; // a save to start from, "" for a new game
    int64_t from_frame = 0;   // the input script's frame the run starts at
    double delta = 1.0 / 60.0;
    std::string input_file; // "" plays the built-in input where it fits
    std::string user_dir;
    std::string trace_file;
    std::string png_dir;
    int64_t png_every = 0; // 0: only the pictures at the end
    std::string log_file;
    bool classes = false;
    bool help = false;
    bool has_seed = false;
    int64_t seed = 0;
    std::string library;
};

// ---- where the runner's own messages go ----

// While the run's standard error is gathered, the runner's own messages (and its progress line)
// go to the original standard error, kept here.
FILE *g_messages = stderr;

// The flush matters while standard error is gathered: g_messages is then a stream made by fdopen,
// which may hold text back in its buffer.
void say(const std::string &text) {
    std::fprintf(g_messages, "pelko-run: %s\n", text.c_str());
    std::fflush(g_messages);
}

// ---- the options ----

bool parse_int(const std::string &s, int64_t lo, int64_t hi, int64_t &out) {
    // An empty text has to be turned away here: strtoll would answer 0 with end on the terminator,
    // which looks like a good number to the test below.
    if (s.empty()) return false;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // errno catches a number too big for long long, *end catches text left over, as the x in
    // "12x", and the range has both ends included. On failure out keeps its old value, so a
    // default survives.
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The same contract as parse_int, without a range: out is written on success and left alone
// otherwise.
bool parse_real(const std::string &s, double &out) {
    if (s.empty()) return false;
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod reads "inf" and "nan" as numbers, and turns an overflow such as 1e999 into infinity;
    // isfinite rejects all three.
    if (*end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// One row per option: the help text and the parser read the same table. `apply` answers "" when
// the value is good, else what is wrong with it.
struct OptionRow {
    // Compared whole with the argument, so "--frames=10" matches no row; a value has to be the
    // next argument.
    const char *name;
    const char *alias; // a short name, or nullptr
    // Besides being the placeholder in the help, this decides whether parse_args consumes the next
    // argument as the option's value.
    const char *value; // nullptr for a switch
    const char *help;
    // A switch gets an empty string as its value. The answer is a sentence fragment that
    // parse_args puts behind the option's name, so it has to read on from there.
    std::function<std::string(Options &, const std::string &)> apply;
};

// The wording continues the option's name: --frames abc gives "--frames takes a whole number from
// 0 to 100000000, not 'abc'".
std::string whole_number(const std::string &v, int64_t lo, int64_t hi, int64_t &out) {
    if (parse_int(v, lo, hi, out)) return "";
    return "takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" + v + "'";
}

// The leading colon asks parse_args to leave out the space after the option's name, as in "--data:
// 'x' is not a directory". Callers store the value in the same expression, before it is checked.
std::string folder(const std::string &v) {
    return std::filesystem::is_directory(v) ? "" : ": '" + v + "' is not a directory";
}

const std::vector<OptionRow> &option_table() {
    // Built on the first call and kept for the life of the process. find_option hands out pointers
    // into this vector, so it must not be changed or rebuilt.
    static const std::vector<OptionRow> rows = {
        {"--data", nullptr, "DIR", "the data pack's folder, which res:// names (default: the reference data pack)",
         [](Options &o, const std::string &v) { return folder(o.data = v); }},
        {"--scene", nullptr, "res://PATH", "the main scene to start (default: res://main.tscn, the built-in demo)",
         [](Options &o, const std::string &v) {
             // Stored before the check, which does no harm because a non-empty answer ends the
             // run. compare looks at six characters at most, so a text shorter than the prefix is
             // rejected without reading past its end.
             o.scene = v;
             return v.compare(0, 6, "res://") == 0 ? "" : "takes a res:// path, not '" + v + "'";
         }},
        {"--frames", nullptr, "N",
         "physics frames to run (default: a built-in script's length and 2 seconds more, else 600);\n"
         "                         0 reports the level as built",
         [](Options &o, const std::string &v) {
             o.frames_given = true;
             return whole_number(v, 0, 100000000, o.frames);
         }},
        {"--delta", nullptr, "S", "seconds per frame, above 0 and at most 1 (default: 1/60)",
         [](Options &o, const std::string &v) {
             // The range is tested after parsing, so "0" is a good number but a bad delta. The
             // text in the message is the one typed, not the parsed value.
             return parse_real(v, o.delta) && o.delta > 0 && o.delta <= 1
                        ? ""
                        : "takes seconds above 0 and at most 1, not '" + v + "'";
         }},
        {"--input", nullptr, "FILE", "the input script to play (format below; default: the built-in script below)",
         [](Options &o, const std::string &v) { return (o.input_file = v, std::string()); }},
        {"--script", nullptr, "NAME",
         "the built-in script to play without --input: demo (default; below) or gameover, which starts\n"
         "                         the game in mode 2 (three lives, no continue) and dies until the game is over",
         [](Options &o, const std::string &v) {
             o.script = v;
             return v == "demo" || v == "gameover" ? "" : "takes demo or gameover, not '" + v + "'";
         }},
        {"--loop", nullptr, nullptr, "plays the input script over again, as long as the run lasts",
         [](Options &o, const std::string &) { return (o.loop = true, std::string()); }},
        {"--hash-every", nullptr, "N", "prints the state hash every N frames (the summary gives the last one)",
         [](Options &o, const std::string &v) { return whole_number(v, 1, 100000000, o.hash_every); }},
        {"--counts-every", nullptr, "N",
         "prints what the engine holds every N frames: objects and the object table, nodes, signal\n"
         "                         connections, log lines, resident memory, and at the last frame",
         [](Options &o, const std::string &v) { return whole_number(v, 1, 100000000, o.counts_every); }},
        {"--state", nullptr, "FILE", "writes the state the hash is made of, at the end, to FILE",
         [](Options &o, const std::string &v) { return (o.state_file = v, std::string()); }},
        {"--save-every", nullptr, "N",
         "saves the game every N frames as the save menu does, into --save-dir as save_FRAME.txt, and\n"
         "                         prints the saved store's hash",
         [](Options &o, const std::string &v) { return whole_number(v, 1, 100000000, o.save_every); }},
        {"--save-dir", nullptr, "DIR", "where --save-every writes its saves",
         [](Options &o, const std::string &v) { return folder(o.save_dir = v); }},
        {"--restore", nullptr, "FILE",
         "starts from a save that --save-every wrote: the game loads it as it loads a save from disk,\n"
         "                         saves again at once and prints that store's hash",
         [](Options &o, const std::string &v) {
             o.restore_file = v;
             return std::filesystem::is_regular_file(v) ? "" : ": cannot read '" + v + "'";
         }},
        {"--from-frame", nullptr, "N",
         "the input script's frame the run starts at, with --restore the frame the save was made at;\n"
         "                         frames are counted from there, to --frames",
         [](Options &o, const std::string &v) { return whole_number(v, 0, 100000000, o.from_frame); }},
        {"--user-dir", nullptr, "DIR", "where the game keeps its saved games (default: in memory only)",
         [](Options &o, const std::string &v) { return folder(o.user_dir = v); }},
        {"--trace", nullptr, "FILE", "writes one JSON line per frame to FILE (fields below)",
         [](Options &o, const std::string &v) { return (o.trace_file = v, std::string()); }},
        {"--png", nullptr, "DIR", "draws the level and the paths walked as DIR/level.png (colours below), the map as it shows as\n"
         "                         DIR/map.png and its four layers as DIR/map_back, map_static, map_anim, map_fog.png",
         [](Options &o, const std::string &v) { return (o.png_dir = v, std::string()); }},
        {"--png-every", nullptr, "N", "with --png, also draws DIR/level_FRAME.png at frame 0 and every N frames",
         [](Options &o, const std::string &v) { return whole_number(v, 1, 100000000, o.png_every); }},
        {"--log", nullptr, "FILE", "writes the whole engine log, and the run's standard error, to FILE",
         [](Options &o, const std::string &v) { return (o.log_file = v, std::string()); }},
        {"--seed", nullptr, "N", "recorded on the tree's root as \"random_seed\" (0 to 4294967295)",
         [](Options &o, const std::string &v) {
             // A flag of its own is needed because 0 is a valid seed and also the field's default.
             o.has_seed = true;
             return whole_number(v, 0, 4294967295LL, o.seed);
         }},
        {"--library", nullptr, "PATH", "the game library to load (default: the one built beside the runner)",
         [](Options &o, const std::string &v) { return (o.library = v, std::string()); }},
        {"--classes", nullptr, nullptr, "lists the classes the library registers, in their place, and stops",
         [](Options &o, const std::string &) { return (o.classes = true, std::string()); }},
        {"--help", "-h", nullptr, "prints this help and stops",
         [](Options &o, const std::string &) { return (o.help = true, std::string()); }},
    };
    return rows;
}

// Looks through the rows in order for the full name or the alias. The pointer belongs to the
// static table; nullptr means the argument is unknown.
const OptionRow *find_option(const std::string &arg) {
    for (const OptionRow &row : option_table())
        if (arg == row.name || (row.alias && arg == row.alias)) return &row;
    return nullptr;
}

void usage(FILE *to) { std::fprintf(to, "usage: pelko-run [OPTION]...   (pelko-run --help tells more)\n"); }

// Two hex digits per colour, padded with zeros: 255, 128, 0 gives "#ff8000". That takes seven
// characters and the terminator, well within the buffer.
std::string hex(const runner::LegendEntry &e) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", e.r, e.g, e.b);
    return buf;
}

// The options, the built-in script, the trace fields and the colours are read from the tables the
// program itself uses, so a new entry there shows up here without an edit.
void help(FILE *to) {
    std::fprintf(to, "usage: pelko-run [OPTION]...\n"
                     "Starts the data pack's main scene on the engine stand-in with the game library, plays it for\n"
                     "a number of physics frames with a scripted input, then prints a summary: the level, the\n"
                     "player, every unit, the engine's errors, and what the library wrote to standard error.\n\n"
                     "options:\n");
    for (const OptionRow &row : option_table()) {
        // The left column, for example "-h, --help" or "--frames N".
        std::string left = (row.alias ? std::string(row.alias) + ", " : std::string()) + row.name +
                           (row.value ? std::string(" ") + row.value : "");
        // Two spaces, a column of 22 and one space put the description at an indent of 25. The
        // table's help texts that run over a line carry that indent in their own spaces, so
        // changing the width here means changing them too.
        std::fprintf(to, "  %-22s %s\n", left.c_str(), row.help);
    }
    std::fprintf(to, "\nexit status: 0 when the run is done, 1 when the game does not start or a file cannot be\n"
                     "written, 2 for a bad argument or input script.\n\n");
    std::fprintf(to, "input script (--input FILE): one line per hold, frames counted from 0.\n"
                     "  FRAME ACTION...       presses the actions on that frame, releases them on the next\n"
                     "  FROM-TO ACTION...     holds them from frame FROM through frame TO\n"
                     "  # ...                 a comment, also at the end of a line\n"
                     "The actions are those of the game's input map. Example:\n"
                     "  0-119 move_right      # walk right for two seconds\n"
                     "  60 jump\n"
                     "  120-179 move_left attack\n"
                     "Without --input the built-in demo plays the built-in script below; another scene plays it\n"
                     "only when its input map has every action it names, and no input otherwise.\n");
    std::istringstream builtin(runner::kBuiltInInput);
    for (std::string line; std::getline(builtin, line);) std::fprintf(to, "  | %s\n", line.c_str());
    std::fprintf(to, "\ntrace (--trace FILE): one JSON object per line, for frame 0 (the level as built) and after\n"
                     "every frame, with these fields:\n");
    for (const auto &field : runner::trace_fields())
        std::fprintf(to, "  %-10s %s\n", field.first.c_str(), field.second.c_str());
    std::fprintf(to, "\npicture colours (--png DIR; one pixel per unit of the area):\n");
    for (const runner::LegendEntry &e : runner::legend()) std::fprintf(to, "  %s  %s\n", hex(e).c_str(), e.what);
}

// Returns the exit status for bad usage, so that a caller can report and leave in one return
// statement.
int bad_argument(const std::string &why) {
    say(why);
    usage(g_messages);
    return 2;
}

// 0 when the arguments are good; otherwise the exit status, the message written (-1: stop, all is well).
int parse_args(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const OptionRow *row = find_option(a);
        if (!row) return bad_argument("unknown argument '" + a + "'");
        std::string v;
        if (row->value) {
            // An empty value counts as a missing one. Any other text is taken as it stands, even
            // when it looks like an option: "--trace --loop" would write the trace to a file named
            // --loop.
            if (i + 1 >= argc || !*argv[i + 1]) return bad_argument(a + " needs a value");
            // Steps over the value, so that the loop does not read it as an option.
            v = argv[++i];
        }
        std::string wrong = row->apply(o, v);
        // A fragment that starts with a colon follows the name directly, any other after a space.
        if (!wrong.empty()) return bad_argument(a + (wrong[0] == ':' ? "" : " ") + wrong);
        // Acts as soon as --help is met: a mistake before it is still reported, and what comes
        // after it is not read.
        if (o.help) {
            help(stdout);
            return -1;
        }
    }
    // Checks between options wait until the whole line is read, so the order in which they were
    // typed does not matter.
    if (o.png_every && o.png_dir.empty()) return bad_argument("--png-every needs --png DIR");
    if (o.save_every && o.save_dir.empty()) return bad_argument("--save-every needs --save-dir DIR");
    // Without --frames the length is not settled yet; run() may still derive it from the script,
    // so there is nothing to compare with here.
    if (o.from_frame > o.frames && o.frames_given) return bad_argument("--from-frame is past --frames");
    return 0;
}

std::string default_library_path() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so one byte of the buffer is held back for the one added
    // below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    // Without the runner's own path the bare file name is used instead of a path beside the
    // runner.
    if (n <= 0) return "libpelkonative.so";
    buf[n] = 0;
    std::string exe(buf);
    // Cuts at the last slash: /opt/pelko/bin/pelko-run gives /opt/pelko/bin, and the library is
    // looked for in /opt/pelko/bin/../lib.
    std::string dir = exe.substr(0, exe.rfind('/'));
    return dir + "/../lib/libpelkonative.so";
}

int print_classes() {
    int place = 0;
    for (const char *name : kClassOrder) {
        // Counted before the skip below, so the number is the place in kClassOrder and not in the
        // output: HUD is 6 even when a class before it is missing.
        ++place;
        eng::ScriptClass *c = eng::ScriptRegistry::find(name);
        if (!c || !c->native) continue;
        std::printf("%d %s %s methods=%zu properties=%zu signals=%zu\n", place, c->name.c_str(), c->base_name.c_str(),
                    c->methods.size(), c->properties.size(), c->signals.size());
    }
    return 0;
}

// Reads the whole file without translating line ends. An empty file gives an empty text and true,
// because the state of in is tested and not that of the string stream; false means the file did
// not open or reading broke off.
bool read_file(const std::string &path, std::string &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return !in.bad();
}

// ---- the run's standard error ----

// What the library (and the engine) write to standard error during the run goes to a temporary
// file, byte for byte, and is printed once after the summary. Should the process die meanwhile,
// the signal handler hands what was gathered to the real standard error first.
int g_saved_stderr = -1; // the original standard error while gathering
// -1 when nothing is gathered, which is how stop_gathering knows that it has nothing to undo.
int g_gathered = -1;     // the temporary file

const int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kFatalCount = sizeof kFatalSignals / sizeof *kFatalSignals;
// Slot i holds the handler that kFatalSignals[i] had before start_gathering. The two arrays share
// their index, so both loops and the handler rely on the same order.
struct sigaction g_previous[kFatalCount];

// Runs in a process that is already broken, so it keeps to calls that POSIX allows in a signal
// handler (lseek, read, write, dup2, sigaction, raise) and to a buffer on the stack. No stdio and
// no allocation belong in here.
void on_fatal_signal(int sig, siginfo_t *info, void *) {
    if (g_saved_stderr >= 0) {
        char buf[4096];
        if (lseek(g_gathered, 0, SEEK_SET) == 0)
            for (ssize_t n; (n = read(g_gathered, buf, sizeof buf)) > 0;)
                if (write(g_saved_stderr, buf, size_t(n)) < 0) break;
        // Standard error points to the real one again before the earlier handler runs, so whatever
        // that handler prints is seen and does not land in the temporary file.
        dup2(g_saved_stderr, 2);
        // Marks the text as handed over, so another fatal signal caught here does not print it a
        // second time.
        g_saved_stderr = -1;
    }
    // The handler that was there before (the default, or a sanitizer's) takes the signal again: a
    // fault comes back when its instruction runs again; a signal that was sent is sent anew.
    for (size_t i = 0; i < kFatalCount; ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
    // A si_code of 0 or below means that a process sent the signal, so no faulting instruction
    // would bring it back. The signal is blocked while this handler runs, so the raised one stays
    // pending and reaches the restored handler on return.
    if (sig == SIGABRT || !info || info->si_code <= 0) raise(sig);
}

// Points descriptor 2 at a temporary file and moves the runner's messages to a copy of the
// original. On false, standard error and the globals are as they were, and the run goes on without
// gathering.
bool start_gathering() {
    // Text written before this point belongs to the real standard error, so it is pushed out
    // before the descriptor changes.
    std::fflush(stderr);
    FILE *tmp = std::tmpfile();
    if (!tmp) return false;
    // The duplicate keeps the open file alive after fclose. The file from tmpfile has no name to
    // clean up and vanishes when the last descriptor to it closes.
    int gathered = dup(fileno(tmp));
    std::fclose(tmp);
    int saved = dup(2);
    // A second copy of the original, so that closing the message stream closes this descriptor and
    // leaves the saved one open.
    int messages_fd = saved >= 0 ? dup(saved) : -1;
    FILE *messages = messages_fd >= 0 ? fdopen(messages_fd, "w") : nullptr;
    // dup2 stands last in the condition, so descriptor 2 is replaced when everything else has
    // succeeded. The branch gives back whichever pieces were obtained.
    if (gathered < 0 || !messages || dup2(gathered, 2) < 0) {
        // fclose also closes messages_fd, which is why the bare descriptor is closed just when no
        // stream was made from it.
        if (messages) std::fclose(messages);
        else if (messages_fd >= 0) close(messages_fd);
        if (saved >= 0) close(saved);
        if (gathered >= 0) close(gathered);
        return false;
    }
    // The globals are set before the handlers go in, because on_fatal_signal reads them.
    g_gathered = gathered;
    g_saved_stderr = saved;
    g_messages = messages;
    for (size_t i = 0; i < kFatalCount; ++i) {
        struct sigaction sa {};
        sa.sa_sigaction = on_fatal_signal;
        // Needed for the three-argument handler, which looks at si_code.
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        sigaction(kFatalSignals[i], &sa, &g_previous[i]);
    }
    return true;
}

// Puts standard error back; what was gathered, or "" when nothing was.
std::string stop_gathering() {
    // Makes a call without a successful start, or a second call, harmless: it changes nothing and
    // answers an empty text.
    if (g_gathered < 0) return "";
    // Both layers are emptied while descriptor 2 is still the temporary file; later, their
    // buffered text would go to the terminal and be missing from the answer.
    std::cerr.flush();
    std::fflush(stderr);
    // The earlier handlers return first, so on_fatal_signal can no longer run once the descriptors
    // it uses are closed.
    for (size_t i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    dup2(g_saved_stderr, 2);
    close(g_saved_stderr);
    g_saved_stderr = -1;
    // Closes the stream's own descriptor; say() then writes to the restored standard error.
    std::fclose(g_messages);
    g_messages = stderr;
    std::string text;
    char buf[4096];
    // Reading has to begin at the start again, since the writes have moved the file's position to
    // the end.
    if (lseek(g_gathered, 0, SEEK_SET) == 0)
        for (ssize_t n; (n = read(g_gathered, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(g_gathered);
    g_gathered = -1;
    return text;
}

// The gathered text on its own labelled line; a long one is cut, the log file keeps it whole.
void print_gathered(FILE *to, const std::string &text, const std::string &log_file) {
    if (text.empty()) return;
    const size_t kShown = 2000;
    // A text of 2500 bytes shows its first 2000 and then "... and 500 more bytes"; a shorter one
    // is shown whole.
    std::string shown = text.substr(0, kShown);
    std::fprintf(to, "library's standard error: %s", shown.c_str());
    if (text.size() > kShown)
        std::fprintf(to, " ... and %zu more bytes%s", text.size() - kShown,
                     log_file.empty() ? " (--log FILE keeps them all)" : (" (all in " + log_file + ")").c_str());
    // Ends the line when the text did not, or when the note about the cut follows it. back() needs
    // a character, which the early return for an empty text guarantees.
    if (shown.back() != '\n' || text.size() > kShown) std::fputc('\n', to);
}

// ---- progress ----

// A line on a terminal's standard error that a long run rewrites in place, a few times a second.
class Progress {
public:
    // Members are initialised in the order of their declaration, so start_ has its value before
    // last_ copies it.
    explicit Progress(int64_t frames) : frames_(frames), start_(Clock::now()), last_(start_) {
        // Looks at g_messages, not stderr: with gathering on, stderr is a file, and g_messages
        // still leads to the original. So a Progress has to be made after start_gathering.
        on_ = isatty(fileno(g_messages));
    }
    void at(int64_t frame) {
        // Reads the clock on one frame in 256 at most, so a fast run pays almost nothing for the
        // progress line.
        if (!on_ || (frame & 255) != 0) return;
        Clock::time_point now = Clock::now();
        // Nothing appears during the first second, so a short run leaves no line behind; after
        // that, lines are at least 250 ms apart.
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        // The carriage return goes back to the start of the same line. The percentage counts from
        // frame 0, so frame 256 of 1024 shows 25%, and max keeps a run of 0 frames from dividing
        // by zero.
        std::fprintf(g_messages, "\rpelko-run: frame %lld of %lld (%d%%)", static_cast<long long>(frame),
                     static_cast<long long>(frames_), int(frame * 100 / std::max<int64_t>(frames_, 1)));
        std::fflush(g_messages);
        shown_ = true;
    }
    void done() {
        // Erases the line on the terminal before other text follows, if one was shown at all.
        if (shown_) std::fprintf(g_messages, "\r\033[K");
        std::fflush(g_messages);
    }

private:
    using Clock = std::chrono::steady_clock;
    int64_t frames_;
    Clock::time_point start_, last_;
    bool on_ = false, shown_ = false;
};

// ---- the run ----

bool same_folder(const std::string &a, const std::string &b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// The input script to play: the file given, else the built-in one. 0, or the exit status.
int load_input(const Options &o, runner::InputPlan &plan, std::string &name) {
    bool gameover = o.script == "gameover";
    std::string text = gameover ? runner::kGameOverInput : runner::kBuiltInInput, error;
    name = gameover ? "built-in gameover input" : "built-in input";
    if (!o.input_file.empty()) {
        if (!read_file(o.input_file, text)) return bad_argument("--input: cannot read '" + o.input_file + "'");
        name = o.input_file;
    }
    if (!plan.parse(text, name, &error)) return bad_argument("--input: " + error);
    // Frames count from 0, so a script whose last frame is 179 repeats every 180.
    if (o.loop) plan.loop_every(plan.last_frame() + 1);
    return 0;
}

// A built-in script plays to its end, and two seconds more to see how it ends.
constexpr int64_t kAfterTheScript = 120;

// Takes the options by value because it settles the number of frames itself. Once gathering has
// begun, errors leave through fail(), so that standard error is put back and the gathered text is
// shown.
int run(Options o) {
    runner::RunFacts facts;
    facts.scene = o.scene;
    facts.delta = o.delta;
    facts.log_file = o.log_file;
    facts.picture_dir = o.png_dir;
    std::string error, input_name;
    runner::InputPlan plan;
    if (int status = load_input(o, plan, input_name)) return status;
    // With a last frame of 179 the run has 180 + 120 = 300 frames. A script from a file or a
    // looped one keeps the value in the options.
    if (!o.frames_given && o.input_file.empty() && !o.loop) o.frames = plan.last_frame() + 1 + kAfterTheScript;
    facts.frames = o.frames;
    std::ofstream trace, log;
    // The comma opens the file and then tests the stream. Doing it here reports a path that cannot
    // be written before the game is played, not after.
    if (!o.trace_file.empty() && !(trace.open(o.trace_file, std::ios::binary | std::ios::trunc), trace))
        return bad_argument("--trace: cannot write '" + o.trace_file + "'");
    if (!o.log_file.empty() && !(log.open(o.log_file, std::ios::binary | std::ios::trunc), log))
        return bad_argument("--log: cannot write '" + o.log_file + "'");
    std::string pictures_dir;
    if (!o.png_dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.png_dir, ec);
        // An absolute path keeps the later pictures independent of the working directory.
        pictures_dir = std::filesystem::absolute(o.png_dir, ec).string();
        if (ec || !std::filesystem::is_directory(pictures_dir))
            return bad_argument("--png: cannot make the folder '" + o.png_dir + "'");
    }

    // Comes after the checks that return directly through bad_argument and before the game starts.
    // On false, the library's output simply goes straight to standard error.
    bool gathering = start_gathering();
    // Stops gathering first, so the reason and then the gathered text reach the real standard
    // error. It captures by reference and so sees gathering turn false near the end of the run.
    auto fail = [&](int status, const std::string &why) {
        std::string gathered = gathering ? stop_gathering() : "";
        if (status == 2) bad_argument(why);
        else say(why);
        print_gathered(stderr, gathered, "");
        return status;
    };

    // The data folder and the library path are in place before start_main_scene asks for the
    // scene.
    eng::set_resource_root(o.data);
    eng::set_native_library_override(kPackLibrary, o.library);
    eng::clear_unattached_scripts();
    eng::SceneTree tree;
    // Where the library's random generator takes its seed from: the root is there before any node.
    if (o.has_seed) tree.get_root()->set_meta("random_seed", o.seed);
    datapack::MainSceneOptions start;
    // A restored game keeps its save in a folder of its own, for the run's length.
    std::string restore_dir;
    if (!o.restore_file.empty()) {
        // mkdtemp writes the chosen name over the X's, so this has to be an array that can be
        // changed and not a pointer to a literal.
        char tmpl[] = "/tmp/pelko-restore-XXXXXX";
        if (!mkdtemp(tmpl)) return fail(1, "cannot make a folder for the save to restore");
        restore_dir = tmpl;
    }
    // Removes the folder on every return below, the failing ones included. It is declared after
    // the tree, so it runs before the tree is destroyed; an empty name means that there is nothing
    // to remove.
    struct RemoveAtEnd {
        std::string dir;
        ~RemoveAtEnd() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } remove_restore_dir{restore_dir};
    start.user_dir = o.user_dir;
    // Depends on --script alone, so the mode is also set when --input supplies the actions.
    if (o.script == "gameover") start.mode = runner::kGameOverMode;
    if (!datapack::start_main_scene(tree, o.scene, start, &error)) return fail(1, error);
    if (!o.restore_file.empty()) {
        uint64_t store = 0;
        // Restores, then saves at once, so the printed hash describes the store as the game holds
        // it after loading. Without --save-dir this save goes into the temporary folder and is
        // removed with it.
        if (!runner::restore_game(tree, o.restore_file, restore_dir, &error) ||
            !runner::save_game(tree,
                               (o.save_dir.empty() ? restore_dir : o.save_dir) + "/restored_" +
                                   std::to_string(o.from_frame) + ".txt",
                               &store, &error))
            return fail(1, error);
        std::printf("restored at frame %lld: store hash %s\n", static_cast<long long>(o.from_frame),
                    runner::hash_text(store).c_str());
    }
    // Once the game has made its input map: a script given, or the demo's own, must name only its
    // actions; another scene plays the built-in script only where it fits, else no input.
    std::string unknown;
    int line = 0;
    // Strict for a script the user gave, and for the reference demo, which takes both the default
    // scene and the reference data folder.
    if (!o.input_file.empty() || (o.scene == kDemoScene && same_folder(o.data, PELKO_DATA_DIR))) {
        if (plan.find_unknown_action(&unknown, &line))
            return fail(2, "--input: " + input_name + ":" + std::to_string(line) + ": unknown action '" + unknown +
                               "'");
        facts.input = !o.input_file.empty() ? o.input_file
                      : o.script == "gameover" ? "built-in gameover script, game mode " + std::to_string(runner::kGameOverMode)
                                               : "built-in script";
    } else if (plan.find_unknown_action(&unknown, &line)) {
        // An empty plan presses nothing. The name of the missing action stays in unknown for the
        // summary.
        plan = runner::InputPlan();
        facts.input = "none (the built-in script's action '" + unknown + "' is not in this game's input map)";
    } else {
        facts.input = "built-in script";
    }

    runner::Paths paths;
    std::vector<std::string> pictures;
    Progress progress(o.frames);
    // Frame k is the level after k physics frames; the input of frame k is held while it runs. A run
    // from --from-frame counts its frames from there.
    for (int64_t k = o.from_frame;; ++k) {
        runner::Level level = runner::look(tree);
        paths.add(level);
        facts.player.add(level);
        facts.traps.add(level);
        facts.story.add(level, k);
        // Once the frame is recorded the first test fails, so the value stays that of the first
        // frame on which the count was above zero.
        if (facts.loading_done_frame < 0 && level.loader && level.loader->has_method("getLoadingCompleteCount") &&
            int64_t(level.loader->call("getLoadingCompleteCount")) > 0)
            facts.loading_done_frame = k;
        // Skips the starting frame, and k is the script's frame: a run from 300 with --save-every
        // 100 saves first as save_400.txt, the name a run from 0 uses for that frame.
        if (o.save_every && k > o.from_frame && k % o.save_every == 0) {
            uint64_t store = 0;
            std::string path = o.save_dir + "/save_" + std::to_string(k) + ".txt";
            if (!runner::save_game(tree, path, &store, &error)) return fail(1, error);
            std::printf("saved at frame %lld: store hash %s\n", static_cast<long long>(k), runner::hash_text(store).c_str());
            // The save goes through the running game, so the level is read again; the hash, trace
            // and picture below then describe the state after it.
            level = runner::look(tree);
        }
        if (o.hash_every && k % o.hash_every == 0)
            std::printf("state hash at frame %lld: %s\n", static_cast<long long>(k),
                        runner::hash_text(runner::state_hash(level, k)).c_str());
        if (o.counts_every && (k % o.counts_every == 0 || k >= o.frames))
            std::printf("engine at frame %lld: %s\n", static_cast<long long>(k),
                        runner::counts_text(runner::engine_counts(tree)).c_str());
        if (trace.is_open()) trace << runner::trace_record(level, k).dump() << '\n';
        if (o.png_every && k % o.png_every == 0) {
            char name[40];
            // Six digits with leading zeros, as in level_000600.png, keep the files in frame order
            // when sorted by name.
            std::snprintf(name, sizeof name, "level_%06lld.png", static_cast<long long>(k));
            if (!runner::write_level_picture(level, paths, pictures_dir, name, &pictures, &error))
                return fail(1, error);
        }
        // Not an equality, so a start beyond the last frame still stops after one look.
        if (k >= o.frames) {
            facts.state_hash = runner::hash_text(runner::state_hash(level, k));
            if (!o.state_file.empty()) {
                std::ofstream state(o.state_file, std::ios::binary | std::ios::trunc);
                state << runner::state_text(level, k);
                // The flush brings a failed write to light here; a file that did not open fails
                // the same test.
                if (!state.flush()) return fail(1, "cannot write '" + o.state_file + "'");
            }
            if (!pictures_dir.empty() &&
                (!runner::write_level_picture(level, paths, pictures_dir, "level.png", &pictures, &error) ||
                 !runner::write_map_pictures(level, pictures_dir, &pictures, &error)))
                return fail(1, error);
            break;
        }
        progress.at(k);
        // A run that starts inside the script has missed earlier presses: with "0-119 move_right"
        // and a start at 60, the press belongs to frame 0. So the first frame asks for what is
        // held, later ones for what changes.
        runner::dispatch(k == o.from_frame && k > 0 ? plan.held_at(k) : plan.changes_at(k));
        // Comes after the dispatch, so frame k runs with its own input.
        tree.iteration(o.delta);
    }
    progress.done();
    // The game ends as it does when quit: the tracker writes its store.
    if (eng::Node *game = tree.get_root()->get_node_or_null(eng::NodePath("Root")))
        if (game->has_method("quit")) game->call("quit");
    if (trace.is_open() && !trace.flush()) return fail(1, "cannot write '" + o.trace_file + "'");
    facts.pictures = pictures.size();
    facts.standard_error = gathering ? stop_gathering() : "";
    // Tells fail() that standard error is already back, in case writing the log goes wrong.
    gathering = false;
    if (log.is_open()) {
        log << runner::engine_log_text();
        if (!facts.standard_error.empty()) log << "standard error of the run:\n" << facts.standard_error << '\n';
        if (!log.flush()) return fail(1, "cannot write '" + o.log_file + "'");
    }
    // Looks at the tree once more, after the quit above, so the summary shows the level as it is
    // then; the state hash in facts is from the last frame.
    for (const std::string &l : runner::summary_lines(runner::look(tree), facts)) std::printf("%s\n", l.c_str());
    print_gathered(stdout, facts.standard_error, o.log_file);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    // The -1 that --help returns becomes exit status 0; a bad argument leaves with its own status.
    if (int status = parse_args(argc, argv, o)) return status < 0 ? 0 : status;
    if (o.library.empty()) o.library = default_library_path();

    datapack::register_scripts();
    // Happens before gathering starts, so this message and anything the library prints while
    // loading go straight to standard error.
    if (!eng::load_plugin(o.library)) {
        say("cannot load the game library: " + eng::Log::errors_text());
        return 1;
    }
    // Needs the library loaded, as the list comes from the script registry, but no scene; the
    // options about the run have no effect here.
    if (o.classes) return print_classes();
    return run(o);
}
