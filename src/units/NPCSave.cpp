// The record a controller keeps for its enemy: thirteen keys in a fixed order, each applied only
// when the record holds it with a value of the right kind.

#include "units/NPC.hpp"

#include "core/SavedValues.hpp"

#include <cmath>

namespace pelko {

namespace {

// A saved number: an integer or a real, finite. Anything else is not read as one.
bool readReal(const godot::Dictionary &record, const char *key, float &out) {
    double d;
    if (!record.has(key) || !savedNumber(record[key], d)) return false;
    out = float(d);
    return true;
}

bool readBool(const godot::Dictionary &record, const char *key, bool &out) {
    return record.has(key) && savedFlag(record[key], out);
}

} // namespace

godot::Dictionary NPC::saveData() {
    godot::Dictionary d;
    godot::Vector2 p = get_position();
    d["hp"] = hp;
    d["position_x"] = p.x;
    d["position_y"] = p.y;
    d["spawnPos_x"] = spawnPos.x;
    d["spawnPos_y"] = spawnPos.y;
    d["direction"] = direction;
    d["attacking"] = attacking;
    d["casting"] = casting;
    d["jumping"] = jumping;
    d["spellCooldown"] = spellCooldown;
    d["on_air_time"] = onAirTime;
    d["velocity_x"] = velocity.x;
    d["velocity_y"] = velocity.y;
    return d;
}

void NPC::loadData(godot::Dictionary record) {
    float f = 0;
    if (readReal(record, "hp", f)) setHealth(f); // through setHealth, so a boss bar follows
    if (readReal(record, "position_x", f)) set_position(godot::Vector2(f, get_position().y));
    if (readReal(record, "position_y", f)) set_position(godot::Vector2(get_position().x, f));
    readReal(record, "spawnPos_x", spawnPos.x);
    readReal(record, "spawnPos_y", spawnPos.y);
    readReal(record, "direction", direction);
    readBool(record, "attacking", attacking);
    readBool(record, "casting", casting);
    readBool(record, "jumping", jumping);
    readReal(record, "spellCooldown", spellCooldown);
    readReal(record, "on_air_time", onAirTime);
    readReal(record, "velocity_x", velocity.x);
    readReal(record, "velocity_y", velocity.y);
}

} // namespace pelko
