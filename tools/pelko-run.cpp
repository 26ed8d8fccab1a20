// The headless runner: loads the game library the way the engine does and runs it on the stand-in.

#include "runtime/Log.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"

#include <datapack/Services.hpp>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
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

std::string defaultLibraryPath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "libpelkonative.so";
    buf[n] = 0;
    std::string exe(buf);
    std::string dir = exe.substr(0, exe.rfind('/'));
    return dir + "/../lib/libpelkonative.so";
}

int printClasses() {
    int place = 0;
    for (const char *name : kClassOrder) {
        ++place;
        eng::ScriptClass *c = eng::ScriptRegistry::find(name);
        if (!c || !c->native) continue;
        std::printf("%d %s %s methods=%zu properties=%zu signals=%zu\n", place, c->name.c_str(), c->base_name.c_str(),
                    c->methods.size(), c->properties.size(), c->signals.size());
    }
    return 0;
}

void usage() {
    std::fprintf(stderr, "usage: pelko-run [--classes] [--library PATH]\n");
}

} // namespace

int main(int argc, char **argv) {
    std::string library = defaultLibraryPath();
    bool classes = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--classes") {
            classes = true;
        } else if (a == "--library" && i + 1 < argc) {
            library = argv[++i];
        } else {
            std::fprintf(stderr, "pelko-run: unknown argument '%s'\n", a.c_str());
            usage();
            return 2;
        }
    }

    datapack::register_scripts();
    if (!eng::load_plugin(library)) {
        std::fprintf(stderr, "pelko-run: cannot load the game library: %s", eng::Log::errors_text().c_str());
        return 1;
    }
    if (classes) return printClasses();
    // The level runner arrives with the resource loader; until then the class table is the run.
    return printClasses();
}
