// The reference data pack's scene files as the game library loads them by path: each loads and
// instances with the children the library looks up, the pack's own scripts attached, and the
// physics layers laid out so that the engine's symmetric pairing gives what the game expects.

#include "Services.hpp"
#include "runtime/Log.hpp"
#include "runtime/Script.hpp"
#include "runtime/physics/Area.hpp"
#include "runtime/physics/Bodies.hpp"
#include "runtime/physics/TileMap.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ScriptResources.hpp"
#include "runtime/world/AnimationPlayer.hpp"
#include "runtime/world/Image.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace eng;

namespace {

// One lookup below a scene's root. `path` is relative to that root, and `cls` is tested with
// is_class, so a base class is enough: "CanvasItem" accepts a Label as well as a Node2D. The entry
// stores bare pointers, so the text behind them must outlive it.
struct Child {
    const char *path;
    const char *cls;
};

// What one scene must look like once instanced. The root's name has to match exactly, its class by
// is_class. The ending of `script` picks the check: a ".gdns" script must be reported as
// unattached, while another script must be attached under this very path.
struct SceneCase {
    const char *path;
    const char *root_name;
    const char *root_cls;
    const char *script; // res:// path of the root's script; "" for none
    std::vector<Child> children;
};

std::vector<Child> with(std::vector<Child> a, const std::vector<Child> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These shared lists are built before main runs, and scene_cases copies them while a test is
// running, so it finds them filled.
const std::vector<Child> kSpell = {{"AnimationPlayer", "AnimationPlayer"}, {"Sprite", "Sprite"},
                                   {"CollisionShape2D", "CollisionShape2D"}};
// "Area2D" is the path Spike::_ready looks up; a spike scene with the area elsewhere would hurt
// nobody. The lava scene is held to the same layout.
const std::vector<Child> kSpike = {{"Area2D", "Area2D"}, {"Area2D/CollisionShape2D", "CollisionShape2D"}};
// Swords and destructible blocks alike need just a shape directly under the root.
const std::vector<Child> kBlock = {{"CollisionShape2D", "CollisionShape2D"}};
// For the coin and the heart. The sea mine has a second area and its own sounds, so its list
// stands in its own row.
const std::vector<Child> kPickup = {{"Area2D", "Area2D"}, {"AnimationPlayer", "AnimationPlayer"}};
// Shared by the patroller, the caster and the follower: an entry added here is demanded of all
// three scenes.
const std::vector<Child> kCharacter = {
    {"AnimationPlayer", "AnimationPlayer"}, {"Sprite", "Sprite"},
    {"Sprite/SpellCastPosition", "Position2D"}, {"DamageArea", "Area2D"},
    {"DamageArea/CollisionShape2D", "CollisionShape2D"}, {"SamplePlayer2D", "Node2D"},
    {"SamplePlayer2D/Explosion", "AudioStreamPlayer2D"}, {"SamplePlayer2D/ExplosionBoss", "AudioStreamPlayer2D"},
    {"SamplePlayer2D/Hit", "AudioStreamPlayer2D"}, {"ExtraScript", "Node"}, {"CollisionShape2D", "CollisionShape2D"}};

// The order of the entries is free, since each path is looked up from the root by itself;
// "MainHud/Air" may well follow "MainHud/Air/Air".
std::vector<Child> hud_children() {
    std::vector<Child> c = {
        {"MainHud", "CanvasItem"}, {"MainHud/Hearts", "Node"}, {"MainHud/Boss", "CanvasItem"},
        {"MainHud/Boss/Life", "Sprite"}, {"MainHud/Boss/AnimationPlayer", "AnimationPlayer"},
        {"MainHud/Shurikens/Amount", "Label"}, {"MainHud/Gold/Amount", "Label"}, {"MainHud/Lifes/Amount", "Label"},
        {"MainHud/Score/Amount", "Label"}, {"MainHud/Air/Air", "Control"},
        {"MainHud/Air/AnimationPlayer", "AnimationPlayer"}, {"MainHud/Air", "CanvasItem"}, {"Dialog", "CanvasItem"},
        {"MainMenu", "CanvasItem"}, {"ContMenu", "CanvasItem"}, {"SaveMenu", "CanvasItem"},
        {"RestMenu", "CanvasItem"}, {"VendorMenu", "CanvasItem"}, {"GameOverMenu", "CanvasItem"},
        {"Fps/FPS", "Label"}, {"Fps", "Node2D"}, {"MainHud/Achievement/Label", "Label"},
        {"MainHud/Achievement/AnimationPlayer", "AnimationPlayer"}, {"Message", "CanvasItem"},
        {"Message/Label", "Label"}, {"MainHud/Note/Label", "Label"},
        {"MainHud/Note/AnimationPlayer", "AnimationPlayer"}, {"MainHud/Note/Polygon2D", "Polygon2D"},
        {"MainHud/Note/Polygon2D1", "Polygon2D"}, {"Version", "Label"}, {"BuildType", "Label"},
        {"SamplePlayer", "AudioStreamPlayer"}, {"PerfLabel", "Label"}, {"Console", "CanvasItem"},
        {"Console/Label", "Label"}};
    // Static because a Child keeps only a pointer: with a local vector the heart paths would
    // dangle as soon as the function returned.
    static std::vector<std::string> hearts;
    if (hearts.empty())
        for (int i = 1; i <= 10; ++i) {
            // Names count from 1, so the pairs run from Life1 and LifeFill1 to Life10 and
            // LifeFill10, twenty sprites in all.
            hearts.push_back("MainHud/Hearts/Life" + std::to_string(i));
            hearts.push_back("MainHud/Hearts/LifeFill" + std::to_string(i));
        }
    // The c_str pointers are taken after the last push_back. A growing vector moves its strings,
    // which can leave earlier pointers stale.
    for (const std::string &h : hearts) c.push_back({h.c_str(), "Sprite"});
    return c;
}

// The paths here are string literals, which live as long as the program, so their pointers can be
// stored without the static vector that hud_children needs.
std::vector<Child> map_children() {
    std::vector<Child> c = {{"MapHelper", "Node"}};
    static const char *const paths[] = {"MiniMap/Anim", "MiniMap/Back", "MiniMap/Fog", "MiniMap/Static",
                                        "FullMap/Anim", "FullMap/Back", "FullMap/Fog", "FullMap/Static"};
    for (const char *p : paths) c.push_back({p, "Sprite"});
    for (const char *p : {"MiniMap", "FullMap"}) c.push_back({p, "Control"});
    for (const char *p : {"MiniMap/Borders", "FullMap/Borders"}) c.push_back({p, "Polygon2D"});
    return c;
}

// The table of scenes, one row each: path, root name, root class, root script, children. The demo
// level's paths reach into scenes placed inside it. In "Objects/SpikeTrap/SpikeTrap/DamageArea"
// the first SpikeTrap is the trap's root and the second the moving child that SpikeTrap::_ready
// takes. A scene added to the pack is checked for its children only once it has a row here.
std::vector<SceneCase> scene_cases() {
    std::vector<SceneCase> cases = {
        {"res://scenes/player.tscn", "Player", "KinematicBody2D", "res://native/Player.gdns",
         {{"Sprite", "Sprite"}, {"Sprite/SpellCastPosition", "Position2D"}, {"AnimationPlayer", "AnimationPlayer"},
          {"SamplePlayer2D", "Node2D"}, {"SamplePlayer2D/Coin", "AudioStreamPlayer2D"},
          {"SamplePlayer2D/Life", "AudioStreamPlayer2D"}, {"SamplePlayer2D/Hit", "AudioStreamPlayer2D"},
          {"SamplePlayer2D/Jump", "AudioStreamPlayer2D"}, {"SamplePlayer2D/Sword", "AudioStreamPlayer2D"},
          {"SamplePlayer2D/Shuriken", "AudioStreamPlayer2D"}, {"SamplePlayer2D/PlayerDeath", "AudioStreamPlayer2D"},
          {"DamageArea", "Area2D"}, {"DamageArea/CollisionShape2D", "CollisionShape2D"},
          {"CollisionShape2D", "CollisionShape2D"}}},
        {"res://scenes/cameraController.tscn", "CameraController", "Node2D", "res://scripts/camera_controller.gd",
         {{"Camera2D", "Camera2D"}}},
        {"res://scenes/ui/dialog_pop.tscn", "DialogPop", "Node2D", "res://scripts/ui/dialog_pop.gd",
         {{"Label", "Label"}}},
        {"res://scenes/sword.tscn", "SwordArea", "Area2D", "", kBlock},
        {"res://scenes/sword2.tscn", "SwordArea", "Area2D", "", kBlock},
        {"res://scenes/sword3.tscn", "SwordArea", "Area2D", "", kBlock},
        {"res://scenes/spells/shuriken.tscn", "Shuriken", "RigidBody2D", "res://native/SpellBasic.gdns", kSpell},
        {"res://scenes/spells/arrow.tscn", "Arrow", "RigidBody2D", "res://native/SpellBasic.gdns", kSpell},
        {"res://scenes/spells/mine_spike.tscn", "MineSpike", "RigidBody2D", "res://native/SpellBasic.gdns", kSpell},
        {"res://scenes/spells/fireball.tscn", "Fireball", "RigidBody2D", "res://native/SpellBasic.gdns", kSpell},
        {"res://scenes/objects/spikeBottom.tscn", "SpikeBottom", "Node2D", "res://native/Spike.gdns", kSpike},
        {"res://scenes/objects/spikeTop.tscn", "SpikeTop", "Node2D", "res://native/Spike.gdns", kSpike},
        {"res://scenes/objects/spikeLeft.tscn", "SpikeLeft", "Node2D", "res://native/Spike.gdns", kSpike},
        {"res://scenes/objects/spikeRight.tscn", "SpikeRight", "Node2D", "res://native/Spike.gdns", kSpike},
        {"res://scenes/objects/lava.tscn", "Lava", "Node2D", "res://native/Lava.gdns", kSpike},
        {"res://scenes/objects/destructiblePlatformLeft.tscn", "DestructiblePlatformLeft", "StaticBody2D",
         "res://scripts/objects/destructible.gd", kBlock},
        {"res://scenes/objects/destructiblePlatformCenter.tscn", "DestructiblePlatformCenter", "StaticBody2D",
         "res://scripts/objects/destructible.gd", kBlock},
        {"res://scenes/objects/destructiblePlatformRight.tscn", "DestructiblePlatformRight", "StaticBody2D",
         "res://scripts/objects/destructible.gd", kBlock},
        {"res://scenes/objects/destructibleMainTop.tscn", "DestructibleMainTop", "StaticBody2D",
         "res://scripts/objects/destructible.gd", kBlock},
        {"res://scenes/objects/door.tscn", "Door", "Node2D", "res://native/Door.gdns",
         {{"AnimationPlayer", "AnimationPlayer"}, {"Body/CollisionShape2D", "CollisionShape2D"}}},
        {"res://scenes/objects/portal.tscn", "Portal", "Node2D", "res://native/Portal.gdns", {{"Sprite", "Sprite"}}},
        {"res://scenes/objects/platform.tscn", "Platform", "Node2D", "res://native/Platform.gdns",
         {{"Platform", "RigidBody2D"}, {"Platform/Area2D", "Area2D"}}},
        {"res://scenes/objects/spike_trap.tscn", "SpikeTrap", "Node2D", "res://native/SpikeTrap.gdns",
         {{"SpikeTrap", "Node2D"}, {"SpikeTrap/DamageArea", "Area2D"}}},
        {"res://scenes/objects/arrow_trap.tscn", "ArrowTrap", "Node2D", "res://native/ArrowTrap.gdns",
         {{"SpellCastPosition", "Position2D"}, {"SamplePlayer2D", "AudioStreamPlayer2D"}}},
        {"res://scenes/pickups/coin.tscn", "Coin", "Node2D", "res://native/Coin.gdns", kPickup},
        {"res://scenes/pickups/heart.tscn", "Heart", "Node2D", "res://native/Life.gdns", kPickup},
        {"res://scenes/pickups/sea_mine.tscn", "SeaMine", "Node2D", "res://native/SeaMine.gdns",
         {{"AnimationPlayer", "AnimationPlayer"}, {"SamplePlayer2D", "Node2D"},
          {"SamplePlayer2D/SeaMineWarn", "AudioStreamPlayer2D"},
          {"SamplePlayer2D/SeaMineExplosion", "AudioStreamPlayer2D"}, {"Sprite", "Sprite"}, {"Area2D", "Area2D"},
          {"CloseArea2D", "Area2D"}}},
        {"res://scenes/enemies/patroller.tscn", "Patroller", "KinematicBody2D", "res://native/NPC.gdns", kCharacter},
        {"res://scenes/enemies/caster.tscn", "Caster", "KinematicBody2D", "res://native/NPC.gdns", kCharacter},
        {"res://scenes/npcs/follower.tscn", "Follower", "KinematicBody2D", "res://native/NPC.gdns", kCharacter},
        {"res://scenes/ui/hud.tscn", "Hud", "CanvasLayer", "res://native/HUD.gdns", hud_children()},
        {"res://scenes/ui/map.tscn", "Map", "CanvasLayer", "res://scripts/map.gd", map_children()},
        {"res://levels/demo.tscn", "demo", "Node2D", "res://native/GameArea.gdns",
         {{"TileMap", "TileMap"}, {"AnimMap", "TileMap"}, {"DestructibleMap", "TileMap"}, {"Areas", "Node2D"},
          {"Controllers", "Node2D"}, {"Enemies", "Node2D"}, {"Objects", "Node2D"}, {"Npcs", "Node2D"},
          {"Pickups", "Node2D"}, {"ExtraScript", "Node"}, {"StartingPosition", "Position2D"},
          {"Areas/East/Position2D", "Position2D"}, {"Objects/Door/AnimationPlayer", "AnimationPlayer"},
          {"Objects/GuardDoor/AnimationPlayer", "AnimationPlayer"}, {"Objects/Portal/Sprite", "Sprite"},
          {"Objects/Platform/Platform", "RigidBody2D"}, {"Objects/Platform/Platform/Area2D", "Area2D"},
          {"Objects/Lever", "Node2D"}, {"Objects/SaveArea", "Node2D"}, {"Npcs/Follower/ExtraScript", "Node"},
          {"Objects/SpikeTrap/SpikeTrap/DamageArea", "Area2D"}, {"Objects/ArrowTrap/SpellCastPosition", "Position2D"},
          {"Objects/SeaMine/CloseArea2D", "Area2D"}, {"Objects/MineDrift", "Node"}}},
        {"res://main.tscn", "root", "Node", "",
         {{"data", "Node"}, {"loader", "Node"}, {"input", "Node"}, {"achievements_core", "Node"},
          {"PelkoNative", "Node"}, {"Root", "Node2D"}, {"Root/Hud", "CanvasLayer"}, {"Root/Map", "CanvasLayer"},
          {"Root/Level", "Node2D"}, {"Root/ScreenLayer", "CanvasLayer"}, {"Root/Steam", "Node"}}},
    };
    return cases;
}

// Stands for the game library: it loads and registers nothing, so every native script stays
// unattached and the pack's own scripts are all that runs.
void noop_init(godot_gdnative_init_options *) {}
// With no class registered here, loading a native script logs an "is not registered" error, which
// only_unregistered_natives lets through.
void noop_nativescript_init(void *) {}
void noop_terminate(godot_gdnative_terminate_options *) {}

class PackScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before a scene is loaded, or the pack's own scripts could not be attached to
        // its nodes.
        datapack::register_scripts();
        set_resource_root(PELKO_DATA_DIR);
        // Puts the empty plugin in the place of the library at this path, so the tests need no
        // built game library.
        set_native_library_override("res://bin/libpelkonative.so",
                                    LinkedPlugin{"pack-test-library", noop_init, noop_nativescript_init,
                                                 noop_terminate});
        clear_unattached_scripts();
        Log::clear();
    }
    // Overrides outlast a single fixture object, so they are taken back after each test.
    void TearDown() override { clear_native_library_overrides(); }

    // Loads and instances a scene; the caller destroys the tree.
    Node *instance(const std::string &path) {
        // Gives null both when nothing loads and when the resource is no PackedScene, so callers
        // check the result before using the tree.
        Ref<Resource> res = load_resource(path, "PackedScene");
        auto *scene = dynamic_cast<PackedScene *>(res.ptr());
        return scene ? scene->instance() : nullptr;
    }
};

// A null object and an object without a script both give "", the same value a SceneCase uses for
// "no script", so the two can be compared directly.
std::string script_of(const Object *o) {
    ScriptInstance *si = o ? o->get_script_instance() : nullptr;
    return si ? si->cls->name : "";
}

// Every error left is a native class the library has not registered.
::testing::AssertionResult only_unregistered_natives() {
    // Plain prints are skipped. The first other line without the known phrase fails the check and
    // becomes its message, so an unrelated warning counts as a failure too.
    for (const LogLine &l : Log::lines())
        if (l.kind != LogLine::PRINT && l.text.find("is not registered") == std::string::npos)
            return ::testing::AssertionFailure() << l.text;
    return ::testing::AssertionSuccess();
}

// Instances each row of scene_cases and compares root, children and script with it. Mismatches are
// EXPECTs, so one run lists them all; a scene that does not instance at all ends the test, because
// the checks after it need the root.
TEST_F(PackScenesTest, EveryLibraryScenePathInstancesWithItsChildren) {
    for (const SceneCase &c : scene_cases()) {
        SCOPED_TRACE(c.path);
        // Both records are emptied for each scene; otherwise a script noted for an earlier scene
        // could satisfy the check for a later one.
        clear_unattached_scripts();
        Log::clear();
        Node *root = instance(c.path);
        ASSERT_NE(root, nullptr) << Log::errors_text();
        EXPECT_EQ(root->get_name(), String(c.root_name));
        EXPECT_TRUE(root->is_class(c.root_cls)) << root->get_class_name();
        for (const Child &ch : c.children) {
            // A missing node gives null, which fails the check below with "missing" in place of a
            // class name.
            Node *n = root->get_node_or_null(NodePath(ch.path));
            EXPECT_TRUE(n && n->is_class(ch.cls)) << ch.path << " should be a " << ch.cls << ", is "
                                                  << (n ? n->get_class_name() : "missing");
        }
        std::string script = c.script;
        bool native = script.size() > 5 && script.compare(script.size() - 5, 5, ".gdns") == 0;
        if (native) {
            bool noted = false;
            // An entry counts when it starts with the script's path, whatever text follows the
            // path.
            for (const std::string &u : unattached_scripts()) noted = noted || u.find(script) == 0;
            EXPECT_TRUE(noted) << script << " should be reported unattached until the library has it";
            EXPECT_EQ(script_of(root), "");
        } else {
            EXPECT_EQ(script_of(root), script);
        }
        // The pack's own scripts are always there: none of them may be missing.
        for (const std::string &u : unattached_scripts()) EXPECT_NE(u.find(".gdns"), std::string::npos) << u;
        EXPECT_TRUE(only_unregistered_natives());
        destroy(root);
    }
}

// Loads the three character sheets as textures and pins their size, which is the same for all: 128
// by 64 pixels.
TEST_F(PackScenesTest, TheSpriteSheetsAreTextures) {
    for (const char *path :
         {"res://images/MainCharacter_Spritesheet_01.png", "res://images/MainCharacter_Spritesheet_02.png",
          "res://images/MainCharacter_Spritesheet_03.png"}) {
        SCOPED_TRACE(path);
        Ref<Resource> res = load_resource(path, "Texture");
        auto *t = dynamic_cast<Texture *>(res.ptr());
        // Fatal, since the size checks below go through the pointer.
        ASSERT_NE(t, nullptr) << Log::errors_text();
        EXPECT_EQ(t->get_width(), 128);
        EXPECT_EQ(t->get_height(), 64);
    }
}

// Null when the path leads nowhere, when the node is no AnimationPlayer or when it has no
// animation of that name. The pointer does not own the animation, so use it before destroying the
// tree.
Animation *animation(Node *root, const char *player, const char *name) {
    auto *p = dynamic_cast<AnimationPlayer *>(root->get_node_or_null(NodePath(player)));
    return p ? p->get_animation(name).ptr() : nullptr;
}

// The method a method track calls at a time, "" when none.
std::string method_at(Animation *a, double time) {
    for (int t = 0; t < a->get_track_count(); ++t) {
        if (a->track_get_type(t) != Animation::TYPE_METHOD) continue;
        // The last argument asks for a key at exactly this time; a key shortly before it does not
        // count.
        int k = a->track_find_key(t, time, true);
        // A method key's value is a dictionary with the method's name under "method". The first
        // method track with a key at this time decides, and later tracks are not read.
        if (k >= 0) return String(Dictionary(a->track_get_key_value(t, k)).get("method")).std_str();
    }
    return "";
}

// Checks the animations by name, then the details that game code leans on: which methods are
// called at which time, which animations end and which loop, and where the note's slide keys sit.
// Each scene is instanced, examined and destroyed before the next.
TEST_F(PackScenesTest, AnimationsHoldWhatTheLibraryPlaysAndWaitsFor) {
    Node *player = instance("res://scenes/player.tscn");
    ASSERT_NE(player, nullptr);
    for (const char *name : {"Idle", "Walk", "Jump", "JumpOnAir", "Attack", "Cast", "Death", "LookUp", "LookDown",
                             "Teleport"})
        EXPECT_NE(animation(player, "AnimationPlayer", name), nullptr) << name;
    // Without "Fly" the player is no flying unit.
    EXPECT_EQ(animation(player, "AnimationPlayer", "Fly"), nullptr);
    Animation *attack = animation(player, "AnimationPlayer", "Attack");
    ASSERT_NE(attack, nullptr);
    // The sword has to be switched on by a key at 0 and off by one exactly at the animation's end.
    // A shorter or longer length without moving the second key makes method_at return "" and fails
    // here.
    EXPECT_EQ(method_at(attack, 0), "enableSword");
    EXPECT_EQ(method_at(attack, attack->get_length()), "disableSword");
    Animation *cast = animation(player, "AnimationPlayer", "Cast");
    ASSERT_NE(cast, nullptr);
    // For the cast any moment will do, so all keys are searched instead of one time as in
    // method_at. The type test in the inner condition ends the loop at once for tracks that call
    // no methods.
    bool casts = false;
    for (int t = 0; t < cast->get_track_count(); ++t)
        for (int k = 0; k < cast->track_get_key_count(t) && cast->track_get_type(t) == Animation::TYPE_METHOD; ++k)
            casts = casts || String(Dictionary(cast->track_get_key_value(t, k)).get("method")) == String("castSpell");
    EXPECT_TRUE(casts);
    ASSERT_NE(animation(player, "AnimationPlayer", "Death"), nullptr);
    // Death has to come to an end; a looping animation would start over instead of finishing.
    EXPECT_FALSE(animation(player, "AnimationPlayer", "Death")->has_loop());
    destroy(player);

    // A projectile frees itself at the end of its fade, which must end to do so.
    Node *spell = instance("res://scenes/spells/shuriken.tscn");
    ASSERT_NE(spell, nullptr);
    Animation *fade = animation(spell, "AnimationPlayer", "Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(fade->has_loop());
    // The key must sit exactly at the end of the fade, so changing the animation's length means
    // moving the key as well.
    EXPECT_EQ(method_at(fade, fade->get_length()), "queue_free");
    destroy(spell);

    // The display rewrites the note's slide keys in place: the ".:position" keys at 0 and by 0.2.
    Node *hud = instance("res://scenes/ui/hud.tscn");
    ASSERT_NE(hud, nullptr);
    for (const char *name : {"Appear", "Hide"}) {
        Animation *a = animation(hud, "MainHud/Note/AnimationPlayer", name);
        ASSERT_NE(a, nullptr) << name;
        // The track is found by its full path, the leading dot being the animated node itself; a
        // negative index means there is no such track.
        int track = a->find_track(NodePath(".:position"));
        ASSERT_GE(track, 0) << name;
        // Exact search: the first key, index 0, has to lie at time 0.
        EXPECT_EQ(a->track_find_key(track, 0.0, true), 0) << name;
        // Without the exact flag the search returns the last key at or before the time. Keys at 0
        // and 0.2 give index 1, while a second key at 0.3 would give 0 and fail.
        EXPECT_GE(a->track_find_key(track, 0.2), 1) << name;
    }
    // Blink has to repeat for as long as it plays, whereas Show, checked next, has to stop by
    // itself.
    ASSERT_NE(animation(hud, "MainHud/Air/AnimationPlayer", "Blink"), nullptr);
    EXPECT_TRUE(animation(hud, "MainHud/Air/AnimationPlayer", "Blink")->has_loop());
    ASSERT_NE(animation(hud, "MainHud/Achievement/AnimationPlayer", "Show"), nullptr);
    EXPECT_FALSE(animation(hud, "MainHud/Achievement/AnimationPlayer", "Show")->has_loop());
    destroy(hud);
}

// Looks into the instanced demo level: tiles of the expected ids are laid, lava lets bodies
// through, the containers sit at the origin, and the scripted lever, save area and area marker
// give the right answers.
TEST_F(PackScenesTest, TheDemoLevelHasItsTilesAndContainersInPlace) {
    Node *level = instance("res://levels/demo.tscn");
    ASSERT_NE(level, nullptr);
    auto *tiles = dynamic_cast<TileMap *>(level->get_node_or_null(NodePath("TileMap")));
    auto *anim = dynamic_cast<TileMap *>(level->get_node_or_null(NodePath("AnimMap")));
    auto *destructible = dynamic_cast<TileMap *>(level->get_node_or_null(NodePath("DestructibleMap")));
    // Fatal, because all three maps are used through their pointers from here on.
    ASSERT_TRUE(tiles && anim && destructible);
    EXPECT_TRUE(tiles->get_cell_size() == Vector2(8, 8));
    // At least one cell of each id has to be laid in the level; an id that is only defined in the
    // tile set is not enough.
    for (int id : {13, 14, 5, 6}) EXPECT_GT(tiles->get_used_cells_by_id(id).size(), 0) << "spike tile " << id;
    EXPECT_GT(anim->get_used_cells_by_id(1).size(), 0);
    for (int id : {1, 19, 20, 21}) EXPECT_GT(destructible->get_used_cells_by_id(id).size(), 0) << "tile " << id;
    // The lava is a place to sink into, not a floor.
    Array lava = anim->get_used_cells_by_id(1);
    Vector2 cell = lava[0];
    EXPECT_FALSE(anim->solid_at(int64_t(cell.x), int64_t(cell.y)));
    for (const char *c : {"Areas", "Controllers", "Enemies", "Objects", "Npcs", "Pickups"}) {
        auto *n = dynamic_cast<Node2D *>(level->get_node_or_null(NodePath(c)));
        ASSERT_NE(n, nullptr) << c;
        // A container away from the origin would shift everything placed under it, so that a
        // child's own position would no longer be its position in the level.
        EXPECT_TRUE(n->get_position() == Vector2()) << c;
    }
    // The pack's script objects answer what the area asks of them.
    Node *lever = level->get_node_or_null(NodePath("Objects/Lever"));
    Node *save = level->get_node_or_null(NodePath("Objects/SaveArea"));
    Node *marker = level->get_node_or_null(NodePath("Areas/East"));
    // The next lines call methods on all three nodes, so a missing one ends the test here.
    ASSERT_TRUE(lever && save && marker);
    EXPECT_EQ(String(lever->get_meta("type")), String("lever"));
    EXPECT_EQ(String(save->get_meta("type")), String("savearea"));
    EXPECT_TRUE(bool(marker->call("isAreaChange")));
    EXPECT_EQ(String(marker->call("getToLevelExtra")), String("east"));
    // Both points have the same height and lie 35 units apart, so the lever's reach has to end
    // somewhere between x = 565 and x = 600.
    EXPECT_TRUE(bool(lever->call("canActivate", Vector2(565, 200))));
    EXPECT_FALSE(bool(lever->call("canActivate", Vector2(600, 200))));
    destroy(level);
}

// Every node of a scene tree, the root first.
void walk(Node *n, const std::function<void(Node *)> &f) {
    // The node is visited before its children are read, so the callback must not destroy it.
    f(n);
    for (Node *c : n->children()) walk(c, f);
}

// Gathers the scenes from the data folder instead of a fixed list, so a scene newly added to the
// pack falls under the layer checks without a change here.
std::vector<std::string> all_scene_paths() {
    std::vector<std::string> paths;
    std::string root = PELKO_DATA_DIR;
    for (const auto &e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".tscn") continue;
        paths.push_back("res://" + std::filesystem::relative(e.path(), root).generic_string());
    }
    // Directory iteration has no fixed order; sorting makes the scenes run in the same order each
    // time.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Walks the nodes of each scene in the pack, checks layers and masks one by one, and collects
// projectile layers and damage masks on the way. These two are compared after the loop, because
// projectiles and the areas they must reach live in different scenes.
TEST_F(PackScenesTest, TheLayerPlanHoldsUnderSymmetricPairing) {
    // Each value is a single bit of a layer mask, so they can be joined with | and tested with &.
    const int64_t kProjectiles = 2, kDamage = 16, kTriggers = 32;
    std::vector<int64_t> projectile_layers, damage_masks;
    int bodies = 0;
    for (const std::string &path : all_scene_paths()) {
        SCOPED_TRACE(path);
        Node *root = instance(path);
        ASSERT_NE(root, nullptr) << Log::errors_text();
        bool spell = path.find("res://scenes/spells/") == 0;
        walk(root, [&](Node *n) {
            auto *area = dynamic_cast<Area2D *>(n);
            auto *body = dynamic_cast<CollisionObject2D *>(n);
            auto *map = dynamic_cast<TileMap *>(n);
            if (area) {
                if (n->get_name() == String("DamageArea")) {
                    EXPECT_EQ(area->get_collision_layer(), kDamage);
                    damage_masks.push_back(area->get_collision_mask());
                }
                // A trigger area may look for bits 4 and 8 and no others: a mask of 12 leaves 0
                // here, while 14 leaves 2 and fails.
                if (area->get_collision_layer() == kTriggers)
                    EXPECT_EQ(area->get_collision_mask() & ~int64_t(4 | 8), 0);
                // Found by name, so a sword whose area is renamed would drop out of this check.
                // The sword sits on no layer itself and looks only for damage areas.
                if (n->get_name() == String("SwordArea")) {
                    EXPECT_EQ(area->get_collision_layer(), 0);
                    EXPECT_EQ(area->get_collision_mask(), kDamage);
                }
                // Areas are done here and must not go on to the body rules, even where the cast to
                // CollisionObject2D accepts them too; a sword's mask of 16 would break the next
                // check.
                return;
            }
            // A tile map is asked through its own type, other bodies through CollisionObject2D.
            // The 0 belongs to plain nodes, which the next line drops.
            int64_t mask = map ? map->get_collision_mask() : body ? body->get_collision_mask() : 0;
            if (!map && !body) return;
            ++bodies;
            // A body that saw damage or trigger areas would make them report it whatever their own mask.
            EXPECT_EQ(mask & (kDamage | kTriggers), 0) << String(n->get_name()).std_str();
            // The root of a spell scene is the projectile itself; bodies deeper in the tree are
            // not counted as projectiles.
            if (spell && n == root) {
                projectile_layers.push_back(body->get_collision_layer());
                // Stopped by a wall short of its range, a projectile would never fade nor be freed.
                EXPECT_EQ(mask & 1, 0) << "a projectile that tiles stop";
            }
        });
        destroy(root);
    }
    // Guards against an empty success: if the walk found hardly any bodies, the checks inside it
    // would have passed without testing much.
    EXPECT_GT(bodies, 10);
    // One for each of the four spell scenes. Another spell scene in that folder with a body as its
    // root raises the number, and this line has to follow.
    ASSERT_EQ(projectile_layers.size(), 4u);
    ASSERT_FALSE(damage_masks.empty());
    for (int64_t layer : projectile_layers) {
        EXPECT_EQ(layer, kProjectiles);
        // Each projectile is paired with each damage area. Layer 2 against a mask of 6 gives 2 and
        // passes; against a mask of 4 it gives 0, and that area would not notice the projectile.
        for (int64_t mask : damage_masks) EXPECT_NE(layer & mask, 0) << "a damage area that no projectile reaches";
    }
}

// Reads the throw vectors from the scene data without instancing. The engine's y axis points down,
// so (0, -1.5) throws a unit upwards off a floor spike, at 1.5 * 200 = 300 units a second for a
// unit of scale 1.
TEST_F(PackScenesTest, SpikeScenesCarryTheirThrowDirections) {
    // A direction, out of the spike's face: the unit multiplies it by its knock-back speed (200 a
    // unit of scale), so a throw vector of 300 would fling it 60 000 units a second.
    const struct {
        const char *path;
        Vector2 expected;
    } cases[] = {{"res://scenes/objects/spikeBottom.tscn", Vector2(0, -1.5)},
                 {"res://scenes/objects/spikeTop.tscn", Vector2(0, 1.5)},
                 {"res://scenes/objects/spikeLeft.tscn", Vector2(-1.5, 0)},
                 {"res://scenes/objects/spikeRight.tscn", Vector2(1.5, 0)}};
    for (const auto &c : cases) {
        Ref<Resource> res = load_resource(c.path, "PackedScene");
        auto *scene = dynamic_cast<PackedScene *>(res.ptr());
        ASSERT_NE(scene, nullptr) << c.path;
        Variant got;
        // The first node in the list is the scene's root, where the property is stored. If it is
        // absent, `got` stays a nil Variant and the comparison fails.
        for (const auto &p : scene->nodes().front().properties)
            if (p.first == "throwVector") got = p.second;
        EXPECT_TRUE(got == Variant(c.expected)) << c.path << ": " << String(got).std_str();
    }
}

} // namespace
