/*
 * Sets up the world units need, in order: addServices puts the services, Root/Hud and the readied
 * root object in the tree, and addArea then takes the services it returned, scales an area and
 * names it to the loader. addTiles and makeUnit build on node(), which finds the class, names the
 * node and attaches a script. Tiles go straight under the given parent, but a unit is returned
 * without a parent for the caller to add.
 */
#include "UnitScene.hpp"

#include "runtime/Script.hpp"

namespace scenes {

eng::Node *node(const char *engine_class, const char *name, const char *script) {
    auto *n = dynamic_cast<eng::Node *>(eng::ClassDB::instantiate(engine_class));
    if (!n) return nullptr;
    n->set_name(name);
    if (script) eng::attach_script(n, script);
    return n;
}

eng::Node *boxShape(godot::Vector2 extents) {
    eng::Node *shape = node("CollisionShape2D", "Shape");
    eng::Object *rect = eng::ClassDB::instantiate("RectangleShape2D");
    rect->call("set_extents", extents);
    shape->call("set_shape", eng::from_object(rect));
    return shape;
}

datapack::Services addServices(eng::SceneTree &tree, double scale, const std::string &skip, const ServiceMaker &service,
                               eng::Node **rootObject) {
    datapack::Services services = datapack::add_services(tree, skip != "data", skip != "loader", true);
    eng::Node *root = tree.get_root();
    if (skip != "achievements_core") root->add_child(service("achievements_core"));
    eng::Node *r = node("Node", "Root");
    r->add_child(service("Hud"));
    root->add_child(r);
    eng::Node *object = node("Node", "PelkoNative", "PelkoNative");
    root->add_child(object);
    // onReady runs once the services and Root/Hud are in the tree, apart from a skipped one.
    object->call("onReady");
    if (services.loader) services.loader->call("setScale", scale);
    if (rootObject) *rootObject = object;
    return services;
}

void addArea(eng::SceneTree &tree, const datapack::Services &services, eng::Node2D *area, double scale,
             const std::string &skip) {
    area->set_scale(godot::Vector2(float(scale), float(scale)));
    tree.get_root()->add_child(area);
    if (services.loader && skip != "area") services.loader->call("setCurrentArea", eng::from_object(area));
}

eng::Node2D *addTiles(eng::Node *parent, const std::vector<std::pair<int, int>> &cells) {
    auto *tm = dynamic_cast<eng::Node2D *>(node("TileMap", "TileMap"));
    // With 8 × 8 cells, cell (2, 1) covers x 16 to 24 and y 8 to 16.
    tm->call("set_cell_size", godot::Vector2(8, 8));
    for (auto &c : cells) tm->call("set_cell", c.first, c.second, 0);
    parent->add_child(tm);
    return tm;
}

eng::Node2D *makeUnit(const char *name, const UnitKit &kit, const char *extraScript) {
    auto *u = dynamic_cast<eng::Node2D *>(node("KinematicBody2D", name, kit.script));
    // The script is attached by now, and the unit is not in the tree yet, so the properties are in
    // place before it becomes ready.
    for (auto &p : kit.properties) u->set(p.first, p.second);
    // extents are half sizes: the default (4, 6) gives a box 8 wide and 12 high.
    if (kit.body) u->add_child(boxShape(kit.extents));
    if (kit.samplePlayer) {
        eng::Node *sp = node("Node2D", "SamplePlayer2D", "SamplePlayer");
        for (const std::string &s : kit.sounds) sp->add_child(node("AudioStreamPlayer2D", s.c_str()));
        u->add_child(sp);
    }
    if (kit.animPlayer) {
        eng::Node *anim = node("AnimationPlayer", "AnimationPlayer");
        for (const std::string &a : kit.animations) {
            // Each animation has a length but no tracks: playing it changes nothing on the unit.
            eng::Object *res = eng::ClassDB::instantiate("Animation");
            res->call("set_length", 0.5);
            anim->call("add_animation", godot::String(a.c_str()), eng::from_object(res));
        }
        u->add_child(anim);
    }
    if (kit.sprite) u->add_child(node("Sprite", "Sprite"));
    if (kit.damageArea) u->add_child(node("Area2D", "DamageArea"));
    if (kit.extraScript) u->add_child(node("Node", "ExtraScript", extraScript));
    return u;
}

} // namespace scenes
