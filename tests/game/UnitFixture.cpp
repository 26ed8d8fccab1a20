#include "UnitFixture.hpp"

#include "runtime/Script.hpp"

namespace testing_support {

void UnitBrain::registerScript() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::HostScriptBuilder<UnitBrain>(kPath, "Node").method("checkAI", &UnitBrain::checkAI);
}

std::vector<float> &UnitBrain::seenVelocityY() {
    static std::vector<float> seen;
    return seen;
}

void UnitBrain::checkAI(eng::Object *unit, double) {
    if (unit) seenVelocityY().push_back(float(unit->call("getVelocityY")));
}

void UnitTest::SetUp() {
    GameTest::SetUp();
    UnitBrain::registerScript();
    UnitBrain::seenVelocityY().clear();
    Recorder::registerScript();
    Recorder::log().clear();
    eng::set_resource_root(std::string(PELKO_TEST_FIXTURES) + "/units");
    services = datapack::Services{};
    rootObject = nullptr;
    area = nullptr;
    areaRec = nullptr;
}

void UnitTest::addWorld(double scale, const std::string &skip, bool recordServices) {
    services = datapack::add_services(*tree, skip != "data", skip != "loader", true);
    auto service = [recordServices](const char *name) {
        return recordServices ? makeRecorder("Node", name) : makeNode("Node", name);
    };
    if (skip != "achievements_core") root()->add_child(service("achievements_core"));
    eng::Node *r = makeNode("Node", "Root");
    r->add_child(service("Hud"));
    root()->add_child(r);
    rootObject = makeNode("Node", "PelkoNative", "PelkoNative");
    root()->add_child(rootObject);
    rootObject->call("onReady");
    if (services.loader) services.loader->call("setScale", scale);

    area = dynamic_cast<eng::Node2D *>(makeRecorder("Node2D", "Area", &areaRec));
    area->set_scale(godot::Vector2(float(scale), float(scale)));
    areaRec->answer("isDisableMiniMap", false);
    root()->add_child(area);
    if (services.loader && skip != "area") services.loader->call("setCurrentArea", eng::from_object(area));
}

eng::Node2D *UnitTest::addTiles(const std::vector<std::pair<int, int>> &cells) {
    auto *tm = dynamic_cast<eng::Node2D *>(makeNode("TileMap", "TileMap"));
    tm->call("set_cell_size", godot::Vector2(8, 8));
    for (auto &c : cells) tm->call("set_cell", c.first, c.second, 0);
    area->add_child(tm);
    return tm;
}

std::vector<std::pair<int, int>> UnitTest::row(int x0, int x1, int y) {
    std::vector<std::pair<int, int>> out;
    for (int x = x0; x <= x1; ++x) out.emplace_back(x, y);
    return out;
}

namespace {
eng::Node *boxShape(godot::Vector2 extents) {
    eng::Node *shape = makeNode("CollisionShape2D", "Shape");
    eng::Object *rect = eng::ClassDB::instantiate("RectangleShape2D");
    rect->call("set_extents", extents);
    shape->call("set_shape", eng::from_object(rect));
    return shape;
}
} // namespace

eng::Node2D *UnitTest::addBox(const char *name, godot::Vector2 position, godot::Vector2 extents) {
    auto *box = dynamic_cast<eng::Node2D *>(makeNode("StaticBody2D", name));
    box->set_position(position);
    box->add_child(boxShape(extents));
    area->add_child(box);
    return box;
}

eng::Node2D *UnitTest::makeUnit(const char *name, const UnitKit &kit) {
    auto *u = dynamic_cast<eng::Node2D *>(makeNode("KinematicBody2D", name, kit.script));
    for (auto &p : kit.properties) u->set(p.first, p.second);
    if (kit.body) u->add_child(boxShape(kit.extents));
    if (kit.samplePlayer) {
        eng::Node *sp = makeNode("Node2D", "SamplePlayer2D", "SamplePlayer");
        for (const std::string &s : kit.sounds) sp->add_child(makeNode("AudioStreamPlayer2D", s.c_str()));
        u->add_child(sp);
    }
    if (kit.animPlayer) {
        eng::Node *anim = makeNode("AnimationPlayer", "AnimationPlayer");
        for (const std::string &a : kit.animations) {
            eng::Object *res = eng::ClassDB::instantiate("Animation");
            res->call("set_length", 0.5);
            anim->call("add_animation", godot::String(a.c_str()), eng::from_object(res));
        }
        u->add_child(anim);
    }
    if (kit.sprite) u->add_child(makeNode("Sprite", "Sprite"));
    if (kit.damageArea) u->add_child(makeNode("Area2D", "DamageArea"));
    if (kit.extraScript) u->add_child(makeRecorder("Node", "ExtraScript"));
    return u;
}

eng::Node2D *UnitTest::addUnit(const char *name, godot::Vector2 position, const UnitKit &kit) {
    eng::Node2D *u = makeUnit(name, kit);
    u->set_position(position);
    area->add_child(u);
    return u;
}

eng::Node2D *UnitTest::addPlayer(godot::Vector2 position) {
    auto *p = dynamic_cast<eng::Node2D *>(makeRecorder("Node2D", "Player"));
    p->set_position(position);
    area->add_child(p);
    areaRec->answer("getPlayer", eng::from_object(p));
    return p;
}

Recorder *UnitTest::extraOf(eng::Node *unit) { return recorderOf(unit->get_node_or_null(eng::NodePath("ExtraScript"))); }

UnitKindScope::UnitKindScope(std::function<void *(eng::Object *)> create) {
    ensureLibrary();
    eng::ScriptClass *cls = eng::ScriptRegistry::find("Unit");
    saved_ = cls->create;
    cls->create = std::move(create);
}

UnitKindScope::~UnitKindScope() {
    if (active_) eng::ScriptRegistry::find("Unit")->create = std::move(saved_);
}

} // namespace testing_support
