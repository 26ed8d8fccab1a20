// The player's weapons and the input events the data pack hands it: sword grades, placing and
// removing the sword, sword and projectile hits, the shuriken throw, teleporting between save
// areas, and the developer keys.

#include "units/Player.hpp"

#include "core/Resources.hpp"

#include <Camera2D.hpp>
#include <InputEvent.hpp>
#include <Input.hpp>
#include <Sprite.hpp>
#include <Texture.hpp>

namespace pelko {

namespace {
// A blow deals exactly one of these four amounts, never a sum: _onSwordArea tests the insta-kill
// switch first, then the scimitar, then the long sword.
constexpr float kSwordDamage = 1;
constexpr float kLongSwordDamage = 1.5f;
constexpr float kScimitarDamage = 2;
constexpr float kInstaKillDamage = 99999;
// A save area this close (unscaled) is where the player already is.
constexpr float kTeleportMinDistance = 32;

// The group is node metadata under the key "group", not one of the engine's own scene tree groups.
// A null object, or one without that key, belongs to no group.
bool hasGroup(godot::Object *obj, const char *group) {
    return obj && obj->has_meta("group") && godot::String(obj->get_meta("group")) == group;
}
} // namespace

// ---- swords ----

void Player::updateSword() {
    // The scimitar outranks the long sword, so a player owning both wears sheet 03. enableSword
    // and _onSwordArea rank the swords the same way; a new grade has to go into all three, or
    // look, reach and damage drift apart.
    const char *sheet = scimitar    ? "res://images/MainCharacter_Spritesheet_03.png"
                        : longSword ? "res://images/MainCharacter_Spritesheet_02.png"
                                    : "res://images/MainCharacter_Spritesheet_01.png";
    auto *s = godot::Object::cast_to<godot::Sprite>(sprite.get());
    if (!s) return;
    s->set_texture(loadResource<godot::Texture>(sheet));
}

void Player::enableSword() {
    // Held by reference because it only names one of three member scenes. An unset scene or a
    // missing sprite means no sword is placed.
    const godot::Ref<godot::PackedScene> &scene = scimitar ? sword3 : (longSword ? sword2 : sword);
    godot::Node2D *s = sprite.get();
    if (!scene.is_valid() || !s) return;
    godot::Node *instance = scene->instance();
    if (!instance) return;
    // As a child of the sprite the sword inherits its scale, so it mirrors with the player's
    // facing. The signal finds its handler by the registered name, not by a pointer.
    s->add_child(instance);
    instance->connect("area_entered", this, "_onSwordArea");
    // Remembered so that disableSword can remove every sword placed since its last call, not just
    // the newest.
    swords.emplace_back(instance);
}

// queue_free deletes at the end of the frame, which allows this to be called from a sword's own
// signal handler.
void Player::disableSword() {
    for (const Handle<godot::Node> &placed : swords)
        if (godot::Node *n = placed.get()) n->queue_free();
    swords.clear();
    // Catches a sword that sits under the sprite without being in the list. If the loop has
    // already queued the same node, queuing it again does no harm.
    if (godot::Node *n = getChildAs<godot::Node>(sprite.get(), "SwordArea")) n->queue_free();
}

// The signal delivers the touched area, while the unit is that area's parent. Only a parent that
// has isUnit, carries the group "enemy" and reports its damage area enabled is hit.
void Player::_onSwordArea(godot::Object *other) {
    if (hp <= 0) return;
    auto *touched = godot::Object::cast_to<godot::Node>(other);
    godot::Node *unit = touched ? touched->get_parent() : nullptr;
    if (!unit || !unit->has_method("isUnit") || !hasGroup(unit, "enemy")) return;
    if (!bool(callByName(unit, "isDamageAreaEnabled"))) return;
    // With both swords owned the damage is 2, with the long sword alone 1.5, with neither 1;
    // insta-kill makes it 99999 whatever is owned.
    float damage = instaKill ? kInstaKillDamage
                   : scimitar ? kScimitarDamage
                   : longSword ? kLongSwordDamage
                               : kSwordDamage;
    callByName(unit, "hit", damage, this);
}

void Player::_onDamageArea_bodyEnter(godot::Object *body) {
    // A dead player takes no more projectile hits. A SpellBasic that is already fading answers 0
    // to getDamage, so the hit then runs without damage.
    if (hp <= 0 || !hasGroup(body, "spellEnemy")) return;
    hit(float(callByName(body, "getDamage")), this);
}

// ---- the shuriken ----

void Player::castSpell() {
    if (shurikens <= 0) return;
    godot::Object *b = boss();
    if (b && bool(callByName(b, "isOnBattle"))) callByName(b, "onShurikenUsed");
    addShuriken(-1);
    playSfx("Shuriken");
    godot::Node *shuriken = spell.is_valid() ? spell->instance() : nullptr;
    if (!shuriken) return;
    godot::Object *a = area.get();
    // Only the area hands a projectile to the tree; one that never gets there is not kept.
    if (!a) {
        shuriken->queue_free();
        return;
    }
    shuriken->set_meta("group", "spell");
    godot::Node2D *s = sprite.get();
    // The sprite's scale doubles as the facing, with a negative x when mirrored. Multiplying by it
    // flips the cast offset too: an offset of (10, -4) under a scale of (-1, 1) becomes (-10, -4).
    godot::Vector2 facing = s ? s->get_scale() : godot::Vector2(1, 1);
    godot::Vector2 start = get_position();
    if (godot::Node2D *cast = spellCastPosition.get()) start += cast->get_position() * facing;
    // Half a point plus a quarter for each sacred stone: no stones give 0.5, two give 1, six give
    // 2.
    callByName(shuriken, "setDamage", float(double(sacredStones) * 0.25 + 0.5));
    // SpellBasic measures its range and its aim from the position given here, so this comes before
    // cast.
    callByName(shuriken, "setPosition", start);
    // Outside the tree there is no path to give; the empty one makes SpellBasic's getCaster answer
    // null.
    callByName(shuriken, "setCaster", is_inside_tree() ? get_path() : godot::NodePath());
    // The scale has to be in place before addSpell: SpellBasic turns it into a velocity once, in
    // _ready, and later changes would not steer the projectile.
    if (auto *s2 = godot::Object::cast_to<godot::Node2D>(shuriken)) s2->set_scale(facing);
    callByName(shuriken, "cast");
    callByName(a, "addSpell", shuriken);
}

// ---- teleporting ----

namespace {
// Only a direction of exactly 1 asks for the next save area; every other value asks for the
// previous one.
godot::Node2D *teleportTarget(godot::Object *area, float direction, godot::Vector2 from) {
    return asNode<godot::Node2D>(callByName(area, direction == 1 ? "getNextSaveArea" : "getPrevSaveArea", from));
}
} // namespace

// Judges the direction chosen last, so teleportDirection must be set beforehand. The distance has
// to exceed the minimum: a target exactly 32 away does not count.
bool Player::canTeleport() {
    godot::Node2D *target = teleportTarget(area.get(), teleportDirection, get_position());
    return target && target->get_position().distance_to(get_position()) > kTeleportMinDistance;
}

// Only records the direction and starts the animation. The move itself is teleport(), which reads
// teleportDirection again, and until teleporting is cleared event_input ignores "use".
void Player::teleportNext() {
    teleporting = true;
    teleportDirection = 1;
    playAnim("Teleport");
}

void Player::teleportPrev() {
    teleporting = true;
    teleportDirection = -1;
    playAnim("Teleport");
}

void Player::teleport() {
    godot::Node2D *target = teleportTarget(area.get(), teleportDirection, get_position());
    if (!target) return;
    // Arrives slightly above the save area, in the area's own scale: at y 100 with a vertical
    // scale of 4 the player lands at y 92.
    set_position(target->get_position() + godot::Vector2(0, -2) * target->get_scale());
    cameraUpdatePosition();
}

// ---- input events ----

void Player::event_input(godot::Object *event) {
    auto *ev = godot::Object::cast_to<godot::InputEvent>(event);
    if (!ev) return;
    godot::Input *in = godot::Input::get_singleton();
    godot::Object *h = hud.get();
    // Accept and cancel are read from the current input state, whereas the actions further down
    // are matched against this very event.
    if (in && in->is_action_pressed("accept") && bool(callByName(h, "dialogIsVisible"))) callByName(h, "dialogContinue");
    if (in && in->is_action_pressed("cancel")) callByName(h, "showMenu");
    if (!teleporting && !inCutScene && ev->is_action_pressed("use")) {
        idleTimer = 0;
        callByName(area.get(), "onActivateNear", get_position());
    }
    // Everything below, the camera zoom included, exists only while the loader reports a developer
    // session.
    if (!bool(callByName(loader.get(), "isDev"))) return;

    godot::Object *a = area.get();
    if (ev->is_action_pressed("dev_f1")) {
        if (auto *lever = asNode<godot::Node2D>(callByName(a, "getNextLever", get_position()))) {
            set_position(lever->get_position() + godot::Vector2(0, -8));
            cameraUpdatePosition();
        }
    }
    if (ev->is_action_pressed("dev_f2")) {
        if (auto *door = asNode<godot::Node2D>(callByName(a, "getNextDoor", get_position()))) {
            // A door turned by 90 degrees or more is approached from above. Otherwise the offset
            // follows the door's scale: 24 to the left normally, 24 to the right for a door
            // mirrored with an x scale of -1.
            if (door->get_rotation_degrees() >= 90) set_position(door->get_position() + godot::Vector2(0, -24));
            else set_position(door->get_position() + godot::Vector2(-24, -8) * door->get_scale());
            cameraUpdatePosition();
        }
    }
    if (ev->is_action_pressed("dev_f3")) {
        if (auto *dev = getChildAs<godot::Node2D>(godot::Object::cast_to<godot::Node>(a), "DevPosition"))
            set_position(dev->get_position());
    }
    if (ev->is_action_pressed("dev_f4")) {
        addGold(100);
        showMessage("ADDED GOLD");
    }
    if (ev->is_action_pressed("dev_f5")) {
        godMode = !godMode;
        showMessage(godMode ? "GODMODE ON" : "GODMODE OFF");
    }
    if (ev->is_action_pressed("dev_f6")) {
        instaKill = !instaKill;
        showMessage(instaKill ? "INSTAKILL ON" : "INSTAKILL OFF");
    }
    godot::Camera2D *cam = camera.get();
    if (cam && ev->is_action_pressed("zoom_in")) {
        // Halving stops at 1 on each axis, so a zoom of 4 goes to 2, then 1, and stays there.
        // Zooming out doubles without a limit.
        godot::Vector2 z = cam->get_zoom() / 2;
        if (z.x < 1) z.x = 1;
        if (z.y < 1) z.y = 1;
        cam->set_zoom(z);
    }
    if (cam && ev->is_action_pressed("zoom_out")) cam->set_zoom(cam->get_zoom() * 2);
}

} // namespace pelko
