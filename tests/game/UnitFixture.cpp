/*
 * Resets the state shared between unit tests and assembles small worlds in a set order. SetUp
 * clears the static lists and the node pointers, addWorld then creates the services and the area,
 * and the other add helpers hang nodes under that area. addBox, addUnit and addPlayer dereference
 * area, so addWorld has to run before them. UnitKindScope swaps the registered factory of "Unit"
 * and puts the old one back when it ends.
 */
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
    // The list is static, so velocities seen by an earlier test would otherwise show up in this
    // one.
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
    auto service = [recordServices](const char *name) {
        return recordServices ? makeRecorder("Node", name) : makeNode("Node", name);
    };
    services = scenes::addServices(*tree, scale, skip, service, &rootObject);
    area = dynamic_cast<eng::Node2D *>(makeRecorder("Node2D", "Area", &areaRec));
    // Set before addArea, so a call made while the area is being added already finds this answer.
    areaRec->answer("isDisableMiniMap", false);
    scenes::addArea(*tree, services, area, scale, skip);
}

eng::Node2D *UnitTest::addTiles(const std::vector<std::pair<int, int>> &cells) { return scenes::addTiles(area, cells); }

std::vector<std::pair<int, int>> UnitTest::row(int x0, int x1, int y) {
    // Both ends are included: row(2, 4, 0) gives (2, 0), (3, 0), (4, 0). With x0 above x1 the
    // result is empty.
    std::vector<std::pair<int, int>> out;
    for (int x = x0; x <= x1; ++x) out.emplace_back(x, y);
    return out;
}

eng::Node2D *UnitTest::addBox(const char *name, godot::Vector2 position, godot::Vector2 extents) {
    auto *box = dynamic_cast<eng::Node2D *>(makeNode("StaticBody2D", name));
    box->set_position(position);
    box->add_child(scenes::boxShape(extents));
    area->add_child(box);
    return box;
}

eng::Node2D *UnitTest::makeUnit(const char *name, const UnitKit &kit) {
    return scenes::makeUnit(name, kit, Recorder::kPath);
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
    // A second call replaces this answer but leaves the first player under the area.
    areaRec->answer("getPlayer", eng::from_object(p));
    return p;
}

Recorder *UnitTest::extraOf(eng::Node *unit) { return recorderOf(unit->get_node_or_null(eng::NodePath("ExtraScript"))); }

UnitKindScope::UnitKindScope(std::function<void *(eng::Object *)> create) {
    ensureLibrary();
    eng::ScriptClass *cls = eng::ScriptRegistry::find("Unit");
    // The old factory has to be copied out before the next line overwrites it.
    saved_ = cls->create;
    cls->create = std::move(create);
}

UnitKindScope::~UnitKindScope() {
    // A moved-from scope is inactive, so the factory is restored once, by the last holder.
    if (active_) eng::ScriptRegistry::find("Unit")->create = std::move(saved_);
}

} // namespace testing_support
