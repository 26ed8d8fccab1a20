// Every registered method of every registered class, called by name with hostile arguments, on
// instances the data pack's own main scene and demo level readied to the end; then again with each
// service left out while the game starts, and with each service freed after it was ready; and on
// bare instances without any service. The library must never crash; a call with too few arguments
// must be refused. Grows with the registry by itself; the seed is printed for a replay.

#include "GameFixture.hpp"
#include "HostileValues.hpp"
#include "HudFixture.hpp"
#include "Recorder.hpp"

#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"

#include "core/PelkoNative.hpp"

#include <datapack/Services.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

using namespace testing_support;

namespace {

uint32_t harnessSeed() {
    const char *env = std::getenv("PELKO_HARNESS_SEED");
    return env ? uint32_t(std::strtoul(env, nullptr, 10)) : 20261221u;
}

// The main scene's service nodes, by path under the tree's root.
const char *const kServices[] = {"data", "loader", "input", "achievements_core", "PelkoNative", "Root/Hud", "Root/Map"};

struct Totals {
    std::map<std::string, int> methodsPerClass;
    int kinds = 0;
    long calls = 0;
};

// The methods a call by name can reach on an instance of the class: the first level that has a
// name answers it.
std::vector<const eng::ScriptMethod *> reachableMethods(const eng::ScriptClass *leaf) {
    std::vector<const eng::ScriptMethod *> out;
    std::set<std::string> seen;
    for (const eng::ScriptClass *c = leaf; c; c = c->base)
        for (const eng::ScriptMethod &m : c->methods.items())
            if (seen.insert(m.name).second) out.push_back(&m);
    return out;
}

const eng::ScriptClass *classOf(const eng::Node *n) {
    const eng::ScriptInstance *si = n ? n->get_script_instance() : nullptr;
    return si ? si->cls : nullptr;
}

eng::Node *findInstance(eng::Node *from, const eng::ScriptClass *cls) {
    if (classOf(from) == cls) return from;
    for (eng::Node *c : from->children())
        if (eng::Node *found = findInstance(c, cls)) return found;
    return nullptr;
}

// The data pack's scenes, each by the library class its top node carries: an instance of a class
// the demo level lacks is made from one of these (or, for a class no scene carries, a plain node).
const std::map<std::string, std::string> &packScenesByClass() {
    static const std::map<std::string, std::string> scenes = [] {
        std::map<std::string, std::string> out;
        std::vector<std::string> paths;
        for (auto &e : std::filesystem::recursive_directory_iterator(std::string(PELKO_DATA_DIR) + "/scenes"))
            if (e.path().extension() == ".tscn") paths.push_back(e.path().string());
        std::sort(paths.begin(), paths.end());
        for (const std::string &p : paths) {
            std::string res = "res://" + p.substr(std::string(PELKO_DATA_DIR).size() + 1);
            eng::Ref<eng::Resource> r = eng::load_resource(res, "PackedScene");
            auto *scene = dynamic_cast<eng::PackedScene *>(r.ptr());
            eng::Node *top = scene ? scene->instance() : nullptr;
            if (!top) continue;
            if (const eng::ScriptClass *c = classOf(top)) out.emplace(c->name, res);
            eng::destroy(top);
        }
        return out;
    }();
    return scenes;
}

// The reference game as the engine starts it, with one service node left out (`dropped`, "" for
// none) and, when `freed` names one, that service freed once the level is ready.
class HostileGame {
public:
    // `watchStart` keeps what the start wrote to the error stream (not under another capture).
    HostileGame(std::string dropped, std::string freed, bool watchStart = false)
        : dropped_(std::move(dropped)), freed_(std::move(freed)) {
        start(watchStart);
    }
    ~HostileGame() { stop(); }

    // A live instance of the class, readied in the current area: the demo's first, or one made
    // from the data pack's scene for it; the game is started again when none is left.
    eng::Node *instance(const eng::ScriptClass *cls) {
        if (eng::Node *n = dynamic_cast<eng::Node *>(eng::ObjectDB::get(instanceId_)))
            if (n->is_inside_tree() && classOf(n) == cls) return n;
        for (int attempt = 0; attempt < 2; ++attempt) {
            eng::Node *n = findInstance(tree_->get_root(), cls);
            if (!n) n = fromPackScene(cls);
            if (n) {
                instanceId_ = n->get_instance_id();
                return n;
            }
            stop();
            start(false);
        }
        return nullptr;
    }

    std::vector<Variant> values(eng::Node *self) {
        auto *holder = dynamic_cast<eng::Node *>(eng::ObjectDB::get(holderId_));
        if (!holder) {
            holder = makeNode("Node2D", "Holder");
            tree_->get_root()->add_child(holder);
            holderId_ = holder->get_instance_id();
        }
        eng::Node *root = tree_->get_root();
        return hostileValues(holder, {self, root, root->get_node_or_null(NodePath("Root/Level")),
                                      root->get_node_or_null(NodePath("data"))});
    }

    eng::SceneTree &tree() { return *tree_; }
    const std::string &startMarks() const { return startMarks_; }

private:
    std::string dropped_, freed_;
    eng::SceneTree *tree_ = nullptr;
    uint64_t instanceId_ = 0;
    uint64_t holderId_ = 0;
    std::string startMarks_;

    void start(bool watch) {
        pelko::PelkoNative::resetInstanceForTests();
        tree_ = new eng::SceneTree();
        eng::set_native_library_override(
            "res://bin/libpelkonative.so",
            eng::LinkedPlugin{kLinkedLibrary, godot_gdnative_init, godot_nativescript_init, godot_gdnative_terminate});
        std::optional<MarkCapture> marks;
        if (watch) marks.emplace();
        eng::Ref<eng::Resource> res = eng::load_resource("res://main.tscn", "PackedScene");
        auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
        eng::Node *top = scene ? scene->instance() : nullptr;
        if (!top) {
            ADD_FAILURE() << "the main scene does not instance";
            return;
        }
        if (!dropped_.empty()) eng::destroy(top->get_node(NodePath(dropped_.c_str())));
        std::vector<eng::Node *> nodes = top->children();
        for (eng::Node *n : nodes) top->remove_child(n);
        eng::destroy(top);
        for (eng::Node *n : nodes) tree_->get_root()->add_child(n);
        tree_->step(3, 1.0 / 64);
        if (marks) startMarks_ = marks->take();
        if (!freed_.empty())
            if (eng::Node *n = tree_->get_root()->get_node_or_null(NodePath(freed_.c_str()))) eng::destroy(n);
    }

    void stop() {
        eng::clear_native_library_overrides();
        delete tree_;
        tree_ = nullptr;
        pelko::PelkoNative::resetInstanceForTests();
    }

    eng::Node *fromPackScene(const eng::ScriptClass *cls) {
        eng::Node *objects = tree_->get_root()->get_node_or_null(NodePath("Root/Level"));
        if (!objects) return nullptr;
        eng::Node *area = objects->get_child_count() ? objects->get_child(0) : nullptr;
        if (eng::Node *o = area ? area->get_node_or_null(NodePath("Objects")) : nullptr) objects = o;
        eng::Node *n = nullptr;
        auto it = packScenesByClass().find(cls->name);
        if (it != packScenesByClass().end()) {
            eng::Ref<eng::Resource> res = eng::load_resource(it->second, "PackedScene");
            auto *scene = dynamic_cast<eng::PackedScene *>(res.ptr());
            n = scene ? scene->instance() : nullptr;
        } else {
            // A base class no scene uses on its own: a plain node of its engine class, in the area.
            n = makeNode(cls->engine_base.c_str(), cls->name.c_str(), cls->name.c_str());
        }
        if (!n) return nullptr;
        uint64_t id = n->get_instance_id();
        objects->add_child(n);
        return dynamic_cast<eng::Node *>(eng::ObjectDB::get(id));
    }
};

// A bare instance of each class under a plain node, without any service: the set-up stops early.
class BareScene {
public:
    BareScene() {
        pelko::PelkoNative::resetInstanceForTests();
        tree_ = new eng::SceneTree();
        level_ = makeNode("Node2D", "Level");
        tree_->get_root()->add_child(level_);
    }
    ~BareScene() {
        delete tree_;
        pelko::PelkoNative::resetInstanceForTests();
    }
    eng::Node *instance(const eng::ScriptClass *cls) {
        if (eng::Node *n = dynamic_cast<eng::Node *>(eng::ObjectDB::get(instanceId_))) return n;
        // The display is met with the children its scene gives it, so its methods reach them.
        eng::Node *n = cls->name == "HUD" ? instanceDisplayScene()
                                          : makeNode(cls->engine_base.c_str(), "Subject", cls->name.c_str());
        if (!n) return nullptr;
        level_->add_child(n);
        instanceId_ = n->get_instance_id();
        return n;
    }
    std::vector<Variant> values(eng::Node *self) { return hostileValues(level_, {self, tree_->get_root()}); }
    eng::SceneTree &tree() { return *tree_; }

private:
    eng::SceneTree *tree_;
    eng::Node *level_;
    uint64_t instanceId_ = 0;
};

Variant call(eng::Node *n, const std::string &method, const std::vector<Variant> &args, Totals &totals) {
    ++totals.calls;
    return callWith(n, method, args);
}

// Every method the class answers, each with every hostile value in all its places (or with `draws`
// of them, drawn from the seed), then with a draw of mixed values, then with too many; a frame runs
// after each method.
template <class Scene>
void attackClass(Scene &scene, const eng::ScriptClass *cls, const std::string &label, std::mt19937 &rng,
                 Totals &totals, size_t draws = 0) {
    auto methods = reachableMethods(cls);
    std::shuffle(methods.begin(), methods.end(), rng);
    totals.methodsPerClass[cls->name] = int(methods.size());
    for (const eng::ScriptMethod *m : methods) {
        SCOPED_TRACE(cls->name + "." + m->name + " (" + label + ")");
        eng::Node *n = scene.instance(cls);
        ASSERT_NE(n, nullptr);

        // Too few arguments: refused by the wrapper before the method runs.
        if (m->num_args > 0) {
            eng::Log::clear();
            call(n, m->name, {}, totals);
            EXPECT_TRUE(eng::Log::contains("expects " + std::to_string(m->num_args) + " arguments, got 0"));
        }
        int arity = std::max(m->num_args, 0);
        std::vector<Variant> pool = scene.values(n);
        totals.kinds = std::max(totals.kinds, int(pool.size()));
        std::shuffle(pool.begin(), pool.end(), rng);
        if (draws && draws < pool.size()) pool.resize(draws);
        totals.calls += callWithEveryValue([&] { return scene.instance(cls); }, m->name, arity, pool, rng);
        n = scene.instance(cls);
        call(n, m->name, std::vector<Variant>(size_t(arity) + 3, Variant(7)), totals); // too many
        scene.tree().iteration(1.0 / 64);
    }
    for (int i = 0; i < 4; ++i) scene.tree().iteration(1.0 / 32);
}

std::vector<eng::ScriptClass *> libraryClasses() {
    std::vector<eng::ScriptClass *> out;
    for (eng::ScriptClass *cls : eng::ScriptRegistry::order())
        if (cls->native && cls->name != "Probe") out.push_back(cls);
    return out;
}

class HostileCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ensureLibrary();
        Recorder::registerScript();
        datapack::register_scripts();
        previousRoot_ = eng::resource_root();
        eng::set_resource_root(PELKO_DATA_DIR);
        seed_ = harnessSeed();
        std::printf("hostile calls: seed %u (replay with PELKO_HARNESS_SEED=%u)\n", seed_, seed_);
    }
    void TearDown() override {
        eng::clear_native_library_overrides();
        eng::set_resource_root(previousRoot_);
    }
    void report(const Totals &totals) {
        std::string line;
        for (auto &[name, count] : totals.methodsPerClass) line += " " + name + "=" + std::to_string(count);
        std::printf("hostile calls: %zu classes, %d argument kinds, %ld calls; methods per class:%s\n",
                    totals.methodsPerClass.size(), totals.kinds, totals.calls, line.c_str());
    }
    uint32_t seed_ = 0;
    std::string previousRoot_;
};

} // namespace

// With every service present, each class has an instance whose set-up wrote no failure mark.
TEST_F(HostileCalls, EveryClassReadiesInTheDemoAndSurvivesHostileArguments) {
    std::mt19937 rng(seed_);
    Totals totals;
    HostileGame game("", "", true);
    EXPECT_EQ(game.startMarks(), "");
    for (eng::ScriptClass *cls : libraryClasses()) {
        MarkCapture marks;
        eng::Node *n = game.instance(cls);
        ASSERT_NE(n, nullptr) << cls->name << " has no instance in the demo and no scene in the data pack";
        game.tree().iteration(1.0 / 64);
        EXPECT_EQ(marks.take(), "") << cls->name << " did not ready to the end";
    }
    MarkCapture marks; // the library's failure marks are expected here; keep them off the report
    // A fresh game for each class: what one class's calls spawned does not pile up for the next.
    for (eng::ScriptClass *cls : libraryClasses()) {
        HostileGame fresh("", "");
        attackClass(fresh, cls, "demo", rng, totals);
    }
    marks.take();
    report(totals);
    EXPECT_EQ(totals.methodsPerClass.size(), 24u);
}

// Each method meets a few of the hostile values per service case, a different few each time; the
// demo case above meets them all.
constexpr size_t kServiceDraws = 6;

class HostileCallsWithoutService : public HostileCalls, public ::testing::WithParamInterface<const char *> {};

TEST_P(HostileCallsWithoutService, LeftOutAtStartOrFreedAfterReady) {
    std::mt19937 rng(seed_);
    Totals totals;
    MarkCapture marks;
    const std::string service = GetParam();
    for (bool atStart : {true, false}) {
        std::string label = (atStart ? "without " : "freed ") + service;
        for (eng::ScriptClass *cls : libraryClasses()) {
            HostileGame game(atStart ? service : "", atStart ? "" : service);
            if (!game.instance(cls)) continue; // a class only the missing service holds
            attackClass(game, cls, label, rng, totals, kServiceDraws);
        }
    }
    marks.take();
    report(totals);
}

INSTANTIATE_TEST_SUITE_P(Services, HostileCallsWithoutService, ::testing::ValuesIn(kServices),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name;
                             for (const char *c = info.param; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(HostileCalls, BareInstancesWithoutServices) {
    std::mt19937 rng(seed_);
    Totals totals;
    MarkCapture marks;
    for (eng::ScriptClass *cls : libraryClasses()) {
        BareScene scene;
        attackClass(scene, cls, "bare", rng, totals);
    }
    marks.take();
    report(totals);
    EXPECT_EQ(totals.methodsPerClass.size(), 24u);
}
