// The player's saved-game record "player", the mini-map's state, the level and the position.

#include "units/Player.hpp"

#include "core/PelkoNative.hpp"
#include "core/SavedValues.hpp"

namespace pelko {

namespace {
// A key the record does not hold reads as 0 or false.
godot::Variant field(const godot::Dictionary &record, const char *key) {
    return record.has(key) ? record[key] : godot::Variant();
}

// A number of the record: a key missing, or holding anything but a usable number, reads as 0.
float number(const godot::Dictionary &record, const char *key) {
    double value = 0;
    savedNumber(field(record, key), value);
    return float(value);
}

godot::Object *mapObject() {
    PelkoNative *root = PelkoNative::instance();
    return root ? root->getMap() : nullptr;
}
} // namespace

void Player::saveData(bool full) {
    godot::Dictionary record;
    record["healthPoints"] = hp;
    record["air"] = air;
    record["shurikens"] = shurikens;
    record["gold"] = gold;
    record["score"] = score;
    record["lifes"] = lifes;
    record["deaths"] = deaths;
    record["scimitar"] = scimitar;
    record["longSword"] = longSword;
    record["sacredStones"] = sacredStones;
    record["hasMoved"] = hasMoved;
    record["hasJumped"] = hasJumped;
    record["hasDoubleJumped"] = hasDoubleJumped;
    record["hasAttacked"] = hasAttacked;
    record["hasLookedUp"] = hasLookedUp;
    record["hasLookedDown"] = hasLookedDown;
    record["hasUsedMap"] = hasUsedMap;
    record["hasUsedSpecial"] = hasUsedSpecial;
    record["facingRight"] = facingRight;
    godot::Object *d = data.get();
    callByName(d, "setGameData", godot::String("player"), record);
    if (godot::Object *map = mapObject())
        callByName(d, "setGameData", godot::String("minimap"), bool(callByName(map, "isMiniVisible")));
    if (!full) return;
    callByName(d, "setGameData", godot::String("level"), callByName(loader.get(), "getCurLevel"));
    savePosition();
}

void Player::savePosition() {
    godot::Vector2 p = get_position();
    godot::Object *d = data.get();
    callByName(d, "setGameData", godot::String("position_x"), p.x);
    callByName(d, "setGameData", godot::String("position_y"), p.y);
}

void Player::loadData(bool respawning) {
    godot::Object *d = data.get();
    godot::Variant stored;
    if (!respawning && bool(callByName(d, "hasGameData", godot::String("player"))))
        stored = callByName(d, "getGameData", godot::String("player"));
    // Only a Dictionary is a record: anything else under the key is as if nothing were saved.
    if (stored.get_type() == godot::Variant::DICTIONARY) {
        godot::Dictionary record = stored;
        hp = number(record, "healthPoints");
        air = number(record, "air");
        shurikens = number(record, "shurikens");
        gold = number(record, "gold");
        score = number(record, "score");
        lifes = number(record, "lifes");
        scimitar = bool(field(record, "scimitar"));
        if (record.has("longSword")) {
            longSword = bool(record["longSword"]);
        } else {
            // An older record: what it calls the scimitar is the long sword, and 50 gold come
            // with the conversion. The record itself is not rewritten, so this happens at every read.
            longSword = scimitar;
            gold += 50;
            scimitar = false;
        }
        deaths = number(record, "deaths");
        sacredStones = number(record, "sacredStones");
        setHasMoved(bool(field(record, "hasMoved")));
        setHasJumped(bool(field(record, "hasJumped")));
        setHasDoubleJumped(bool(field(record, "hasDoubleJumped")));
        setHasAttacked(bool(field(record, "hasAttacked")));
        setHasLookedUp(bool(field(record, "hasLookedUp")));
        setHasLookedDown(bool(field(record, "hasLookedDown")));
        setHasUsedMap(bool(field(record, "hasUsedMap")));
        setHasUsedSpecial(bool(field(record, "hasUsedSpecial")));
        facingRight = bool(field(record, "facingRight"));

        godot::Object *map = mapObject();
        if (map && bool(callByName(d, "hasGameData", godot::String("minimap")))) {
            if (bool(callByName(d, "getGameData", godot::String("minimap")))) callByName(map, "showMini");
            else callByName(map, "hideAll");
        }
        baseHP = sacredStones + 3;
        updateFacing();
        updateSword();
    }

    if (bool(callByName(d, "getLoadFromDisk"))) callByName(d, "setLoadFromDisk", false);
    else if (!respawning) return;

    // A stored position that is not a pair of usable numbers counts as none.
    double x = 0, y = 0;
    if (bool(callByName(d, "hasGameData", godot::String("position_x"))) &&
        bool(callByName(d, "hasGameData", godot::String("position_y"))) &&
        savedNumber(callByName(d, "getGameData", godot::String("position_x")), x) &&
        savedNumber(callByName(d, "getGameData", godot::String("position_y")), y)) {
        set_position(godot::Vector2(float(x), float(y)));
    } else if (respawning) {
        set_position(godot::Vector2(callByName(area.get(), "getStartingPosition")));
    } else {
        return;
    }
    cameraUpdatePosition();
}

void Player::onChangeScene() { callByName(area.get(), "saveData", false); }

} // namespace pelko
