// Death, the end of the "Death" animation, respawning, continuing and game over.

#include "units/Player.hpp"

namespace pelko {

namespace {
const godot::Color kWhite{1, 1, 1, 1};
// The mask the damage area looks at while the player lives: enemy projectiles.
constexpr int64_t kDamageAreaMask = 2;
} // namespace

godot::Object *Player::boss() { return asObject(callByName(area.get(), "getBoss")); }

void Player::onDied() {
    deaths += 1;
    playSfx("PlayerDeath");
    if (godot::Object *a = area.get()) a->emit_signal("PlayerDeath");
    callByName(achievementsCore.get(), "onDeath");
    godot::Object *b = boss();
    if (b && bool(callByName(b, "isOnBattle"))) {
        callByName(b, "onBattleEnd");
        callByName(b, "reSpawn");
    }
}

void Player::deathFinished() {
    if (lifes > 0) {
        decLifes();
        respawn();
    } else if (mode == 0 || mode == 3) {
        callByName(hud.get(), "showContinue");
    } else {
        callByName(hud.get(), "showGameOver");
    }
}

void Player::respawn() {
    godot::Object *d = data.get();
    if (bool(callByName(d, "hasGameData", godot::String("level")))) {
        godot::String saved = callByName(d, "getGameData", godot::String("level"));
        godot::String current = callByName(loader.get(), "getCurLevel");
        if (saved == current) return respawnOnLevel();
    }
    // Saved on another level, or not at all: the saved game is where the player comes back.
    callByName(d, "loadGameData");
}

void Player::respawnOnLevel() {
    velocity = godot::Vector2();
    if (godot::Area2D *damage = damageArea.get()) damage->set_collision_mask(kDamageAreaMask);
    set_modulate(kWhite);
    loadData(true);
    air = getMaxAir();
    updateAir();
    setHealth(baseHP);
    inCutScene = false;
    movementLocked = true;
}

void Player::onGameContinue() {
    setLifes(mode == 3 ? 5 : (mode == 0 ? 4 : 3));
    respawn();
}

} // namespace pelko
