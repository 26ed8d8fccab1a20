// Every registered method of every registered class, called by name with hostile arguments, on a
// live instance, with the data pack's services present and again absent. The library must never
// crash; a call with too few arguments must be refused. Grows with the registry by itself.

#include "GameFixture.hpp"
#include "HostileValues.hpp"
#include "HudFixture.hpp"
#include "Recorder.hpp"

#include "runtime/resources/ResourceLoader.hpp"

#include "core/PelkoNative.hpp"

#include <datapack/Services.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

using namespace testing_support;

namespace {

uint32_t harnessSeed() {
    const char *env = std::getenv("PELKO_HARNESS_SEED");
    return env ? uint32_t(std::strtoul(env, nullptr, 10)) : 20261221u;
}

struct Totals {
    int classes = 0;
    int methods = 0;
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

class HostileScene {
public:
    HostileScene(bool withServices) : withServices_(withServices) {
        tree_ = new eng::SceneTree();
        if (withServices) {
            datapack::add_services(*tree_);
            for (const char *name : {"achievements_core"}) tree_->get_root()->add_child(makeNode("Node", name));
            eng::Node *r = makeNode("Node", "Root");
            r->add_child(makeNode("Node", "Hud"));
            tree_->get_root()->add_child(r);
            eng::Node *pn = makeNode("Node", "PelkoNative", "PelkoNative");
            tree_->get_root()->add_child(pn);
            pn->call("onReady");
        }
        // With the services the instances stand in a real area, so their _ready runs to its end
        // and the methods meet fully built objects; without them, the early-stopped ones.
        level_ = makeNode("Node2D", "Level", withServices ? "GameArea" : nullptr);
        if (withServices) {
            for (const char *c : {"TileMap", "Areas", "Controllers", "Enemies", "Objects", "Npcs", "Pickups"})
                level_->add_child(makeNode(std::string(c) == "TileMap" ? "TileMap" : "Node2D", c));
            tree_->get_root()->get_node(NodePath("loader"))->call("setCurrentArea", eng::from_object(level_));
        }
        tree_->get_root()->add_child(level_);
        other_ = makeNode("Node2D", "Other");
        level_->add_child(other_);
    }
    ~HostileScene() {
        delete tree_;
        pelko::PelkoNative::resetInstanceForTests();
    }

    // A live instance of the class, made again when a call freed the last one.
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

    std::vector<Variant> values(eng::Node *self) {
        return hostileValues(level_, {other_, self, tree_->get_root()});
    }

    eng::SceneTree &tree() { return *tree_; }
    bool withServices() const { return withServices_; }

private:
    bool withServices_;
    eng::SceneTree *tree_;
    eng::Node *level_ = nullptr;
    eng::Node *other_ = nullptr;
    uint64_t instanceId_ = 0;
};

Variant call(eng::Node *n, const std::string &method, const std::vector<Variant> &args, Totals &totals) {
    ++totals.calls;
    return callWith(n, method, args);
}

void attackClass(const eng::ScriptClass *cls, bool withServices, std::mt19937 &rng, Totals &totals) {
    HostileScene scene(withServices);
    auto methods = reachableMethods(cls);
    std::shuffle(methods.begin(), methods.end(), rng);
    for (const eng::ScriptMethod *m : methods) {
        SCOPED_TRACE(cls->name + "." + m->name + (withServices ? " (services)" : " (no services)"));
        eng::Node *n = scene.instance(cls);
        ASSERT_NE(n, nullptr);
        ++totals.methods;

        // Too few arguments: refused by the wrapper before the method runs.
        if (m->num_args > 0) {
            eng::Log::clear();
            call(n, m->name, {}, totals);
            EXPECT_TRUE(eng::Log::contains("expects " + std::to_string(m->num_args) + " arguments, got 0"));
        }
        int arity = std::max(m->num_args, 0);
        std::vector<Variant> pool = scene.values(n);
        std::shuffle(pool.begin(), pool.end(), rng);
        totals.calls += callWithEveryValue([&] { return scene.instance(cls); }, m->name, arity, pool, rng);
        n = scene.instance(cls);
        call(n, m->name, std::vector<Variant>(size_t(arity) + 3, Variant(7)), totals); // too many
        scene.tree().iteration(1.0 / 64);
    }
    for (int i = 0; i < 4; ++i) scene.tree().iteration(1.0 / 32);
}

} // namespace

TEST(HostileCalls, EveryRegisteredMethodSurvivesHostileArguments) {
    ensureLibrary();
    // The world fixtures: the area finds its player and camera scenes there.
    Recorder::registerScript();
    eng::set_resource_root(std::string(PELKO_TEST_FIXTURES) + "/world");
    uint32_t seed = harnessSeed();
    std::printf("hostile calls: seed %u (replay with PELKO_HARNESS_SEED=%u)\n", seed, seed);
    std::mt19937 rng(seed);
    Totals totals;
    MarkCapture marks; // the library's failure marks are expected here; keep them off the report
    for (eng::ScriptClass *cls : eng::ScriptRegistry::order()) {
        if (!cls->native) continue;
        ++totals.classes;
        for (bool withServices : {true, false}) attackClass(cls, withServices, rng, totals);
    }
    marks.take();
    std::printf("hostile calls: %d classes, %d methods, %ld calls\n", totals.classes, totals.methods, totals.calls);
    EXPECT_GT(totals.classes, 0);
}
