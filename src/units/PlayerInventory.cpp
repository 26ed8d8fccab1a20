// What the player carries and shows: counters with their display calls, swords owned, sacred
// stones, air, the tutorial flags mirrored as node metadata, and the relays to the display.

#include "units/Player.hpp"

namespace pelko {

namespace {
// Air a heart of health holds; the maximum air follows the maximum health.
constexpr double kAirPerHealth = 33.3;
} // namespace

// ---- counters ----

float Player::getGold() { return gold; }
bool Player::hasScimitar() { return scimitar; }
bool Player::hasLongSword() { return longSword; }

// The tracker hears of the gold before the display shows the new total.
void Player::addGold(float n) {
    callByName(achievementsCore.get(), "onGold", n);
    gold += n;
    callByName(hud.get(), "updateGold", gold);
}

// What was spent was taken off by the scripts; the tracker only counts it.
void Player::onGoldSpent(float n) { callByName(achievementsCore.get(), "onGoldSpent", n); }

void Player::addScore(float n) {
    score += n;
    callByName(hud.get(), "updateScore", score);
}

void Player::addShuriken(float n) {
    shurikens += n;
    callByName(hud.get(), "updateShurikens", shurikens);
}

void Player::setLifes(float n) {
    lifes = n;
    callByName(hud.get(), "updateLifes", lifes);
}

void Player::incLifes() { setLifes(lifes + 1); }
void Player::decLifes() { setLifes(lifes - 1); }

void Player::addBaseHP(float n) {
    baseHP += n;
    hp += n;
    onUpdateHealth();
}

void Player::addSacredStone(float n) { sacredStones += n; }

void Player::addScimitar() {
    scimitar = true;
    updateSword();
}

void Player::addLongSword() {
    longSword = true;
    updateSword();
}

void Player::setOnSaveArea(bool value) { onSaveArea = value; }
bool Player::isOnSaveArea() { return onSaveArea; }

// ---- air ----

float Player::getMaxAir() { return float(double(baseHP) * kAirPerHealth); }

void Player::modAir(float n) {
    air += n;
    float most = getMaxAir();
    if (air < 0) air = 0;
    if (air > most) air = most;
    updateAir();
}

void Player::updateAir() { callByName(hud.get(), "updateAir", air, getMaxAir()); }

// ---- tutorial flags ----

void Player::setFlag(bool &flag, const char *name, bool value) {
    flag = value;
    set_meta(name, value);
}

void Player::setHasMoved(bool value) { setFlag(hasMoved, "hasMoved", value); }
void Player::setHasJumped(bool value) { setFlag(hasJumped, "hasJumped", value); }
void Player::setHasDoubleJumped(bool value) { setFlag(hasDoubleJumped, "hasDoubleJumped", value); }
void Player::setHasAttacked(bool value) { setFlag(hasAttacked, "hasAttacked", value); }
void Player::setHasLookedUp(bool value) { setFlag(hasLookedUp, "hasLookedUp", value); }
void Player::setHasLookedDown(bool value) { setFlag(hasLookedDown, "hasLookedDown", value); }
void Player::setHasUsedMap(bool value) { setFlag(hasUsedMap, "hasUsedMap", value); }
void Player::setHasUsedSpecial(bool value) { setFlag(hasUsedSpecial, "hasUsedSpecial", value); }

// ---- display relays ----

void Player::showAchievement(godot::String text) { callByName(hud.get(), "showAchievement", text); }
void Player::showMessage(godot::String text) { callByName(hud.get(), "showMessage", text); }
void Player::showNote(godot::String text) { callByName(hud.get(), "showNote", text); }

// The rest menu covers the note: a use hint under it is taken down first.
void Player::showRestMenu() {
    if (useHintShown) {
        showNote(godot::String());
        useHintShown = false;
    }
    callByName(hud.get(), "showRestMenu");
}

void Player::showVendorMenu() { callByName(hud.get(), "showVendorMenu"); }
void Player::dialogStop() { callByName(hud.get(), "dialogStop"); }

void Player::dialogSpeak(godot::String text, godot::String speaker, float time) {
    callByName(hud.get(), "dialogSpeak", text, speaker, time);
}

bool Player::dialogIsVisible() { return bool(callByName(hud.get(), "dialogIsVisible")); }

// Only a display that has the method gets the text: the library's own display has none.
void Player::dialogSetText(godot::String text) {
    godot::Object *h = hud.get();
    if (h && h->has_method("dialogSetText")) callByName(h, "dialogSetText", text);
}

} // namespace pelko
