#include "units/SpellBasic.hpp"

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include <SceneTree.hpp>
#include <Viewport.hpp>

#include <cmath>

namespace pelko {

using godot::register_method;
using godot::register_property;

void SpellBasic::_register_methods() {
    register_property<SpellBasic, float>("damage", &SpellBasic::damage, 1.0f);
    register_property<SpellBasic, float>("speedX", &SpellBasic::speedX, 150.0f);
    register_property<SpellBasic, float>("speedY", &SpellBasic::speedY, 0.0f);
    register_property<SpellBasic, float>("maxDist", &SpellBasic::maxDist, 48.0f);
    register_property<SpellBasic, bool>("useRot", &SpellBasic::useRot, false);

    register_method("_ready", &SpellBasic::_ready);
    register_method("_physics_process", &SpellBasic::_physics_process);
    register_method("onHit", &SpellBasic::onHit);
    register_method("fade", &SpellBasic::fade);
    register_method("setPosition", &SpellBasic::setPosition);
    register_method("setTarget", &SpellBasic::setTarget);
    register_method("setCaster", &SpellBasic::setCaster);
    register_method("getCaster", &SpellBasic::getCaster);
    register_method("getDamage", &SpellBasic::getDamage);
    register_method("getCooldown", &SpellBasic::getCooldown);
    register_method("setDamage", &SpellBasic::setDamage);
    register_method("setMaxDist", &SpellBasic::setMaxDist);
    register_method("setSpeed", &SpellBasic::setSpeed);
    register_method("cast", &SpellBasic::cast);
}

SpellBasic::SpellBasic() = default;
SpellBasic::~SpellBasic() = default;

void SpellBasic::_ready() {
    godot::SceneTree *tree = is_inside_tree() ? get_tree() : nullptr;
    if (godot::Viewport *root = tree ? tree->get_root() : nullptr) loader.set(findNode(root, "loader"));
    animPlayer.set(getChildAs<godot::AnimationPlayer>(this, "AnimationPlayer"));
    sprite.set(getChildAs<godot::Node2D>(this, "Sprite"));
    // The caster's facing arrives as the node's scale; the velocity is fixed from it once.
    if (godot::Object *l = loader.get()) {
        float s = float(callByName(l, "getScale"));
        set_linear_velocity(godot::Vector2(s * speedX * get_scale().x, s * speedY));
    }
    bodyScale = get_scale();
}

void SpellBasic::_physics_process(float) {
    // The body goes unscaled; its sprite carries the mirror image of a left-flying projectile.
    if (godot::Node2D *s = sprite.get()) s->set_scale(bodyScale);
    set_scale(godot::Vector2(1, 1));
    if (animPlayer && !fading() && get_position().distance_to(startPosition) > maxDist) fade();
}

bool SpellBasic::fading() const {
    godot::AnimationPlayer *anim = animPlayer.get();
    return anim && anim->get_current_animation() == godot::String("Fade");
}

// Still reported by the units' areas while it fades, but with no damage left.
void SpellBasic::fade() {
    set_collision_mask(0);
    if (godot::AnimationPlayer *anim = animPlayer.get()) anim->play("Fade", -1, 1.0, false);
}

void SpellBasic::onHit(godot::String) { queue_free(); }

void SpellBasic::setPosition(godot::Vector2 position) {
    startPosition = position;
    set_position(position);
}

void SpellBasic::setTarget(godot::String path) { targetPath = path; }
void SpellBasic::setCaster(godot::String path) { casterPath = path; }

godot::Object *SpellBasic::getCaster() {
    // An empty path would name the projectile itself; an absolute one needs the tree.
    if (casterPath.empty()) return nullptr;
    if (casterPath.begins_with("/") && !is_inside_tree()) return nullptr;
    godot::NodePath path(casterPath);
    return has_node(path) ? get_node(path) : nullptr;
}

float SpellBasic::getDamage() { return fading() ? 0.0f : damage; }
float SpellBasic::getCooldown() { return 2.0f; }
void SpellBasic::setDamage(float value) { damage = value; }
void SpellBasic::setMaxDist(float value) { maxDist = value; }

void SpellBasic::setSpeed(float x, float y) {
    speedX = x;
    speedY = y;
}

void SpellBasic::cast() {
    if (!useRot) return;
    // The casters call this before the area adds the projectile, so before _ready has found the
    // loader: the root object hands it out instead.
    godot::Object *l = loader.get();
    if (!l) {
        PelkoNative *root = PelkoNative::instance();
        l = root ? root->getLoader() : nullptr;
    }
    if (!l || !bool(callByName(l, "rootHasNode", targetPath))) return;
    auto *target = asNode<godot::Node2D>(callByName(l, "rootGetNode", targetPath));
    if (!target) return;
    // The angle is taken from the start to the target, not through the node's own transform: a
    // caster facing left has mirrored the node already. The stored rotation lies one turn above;
    // the physics step normalises it.
    godot::Vector2 d = target->get_position() - startPosition;
    double angle = std::atan2(double(d.y), double(d.x)) + 2 * M_PI;
    set_rotation(godot::real_t(angle));
}

} // namespace pelko
