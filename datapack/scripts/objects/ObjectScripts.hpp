#pragma once
// The pack's own level objects, under a game area's `Objects` (and `Areas`) containers: levers,
// save areas, things switched on and off by name, destructible blocks, area-change markers and the
// order that sends a sea mine drifting.
// Each carries the metadata "type" the area's queries look for.

#include "runtime/Script.hpp"

namespace datapack {

// A lever ("type" lever): pulled when the player uses it nearby; pulling it stores true under its
// key in the saved game, which opens the door that names that key.
class LeverScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/lever.gd";
    static void register_class();

    void on_created() override;                  // metadata "type"
    bool canActivate(const eng::Vector2 &p) const; // enabled and p closer than the range
    void onActivate();                           // toggles; data setGameData(leverKey, true)
    void enable();                               // can be pulled
    void disable();                              // cannot
    bool isOn() const;                           // pulled an odd number of times
    int getPullCount() const;                    // onActivate calls

private:
    eng::String lever_key_;
    double range_ = 16.0;
    bool enabled_ = true;
    bool on_ = false;
    int pulls_ = 0;
};

// A save area ("type" savearea): using it opens the display's save menu.
class SaveAreaScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/save_area.gd";
    static void register_class();

    void on_created() override;
    bool canActivate(const eng::Vector2 &p) const; // enabled and p closer than the range
    void onActivate();                           // the display's showSaveMenu
    void enable();
    void disable();
    int getUseCount() const; // onActivate calls

private:
    double range_ = 24.0;
    bool enabled_ = true;
    int uses_ = 0;
};

// A sword vendor: using it opens the display's vendor menu through the player, which sells there
// (see MenuScript).
class VendorScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/vendor.gd";
    static void register_class();

    bool canActivate(const eng::Vector2 &p) const; // p closer than the range
    void onActivate();                           // the player's showVendorMenu
    int getUseCount() const;                     // onActivate calls

private:
    double range_ = 16.0;
    int uses_ = 0;
};

// Something the area switches by name (`enableObject`, `disableObject`): shown and solid while
// enabled, hidden and with its collision shapes off while disabled.
class SwitchableScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/switchable.gd";
    static void register_class();

    void ready();        // applies the enabled flag the scene gave
    void enable();
    void disable();
    bool isEnabled() const;
    int getSwitchCount() const; // enable and disable calls

private:
    bool enabled_ = true;
    int switches_ = 0;
    void apply();
};

// A block made from a destructible tile ("type" destructible): `deSpawn` removes it.
class DestructibleScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/destructible.gd";
    static void register_class();

    void on_created() override;
    void deSpawn(); // the block is freed at the end of the frame
};

// An area-change marker under `Areas`: where the player arrives when coming from another level,
// at its child "Position2D", and the way out to that level. The living player coming within
// `radius` of it leaves: the store learns the level it leaves ("oldLevel") and by which entrance
// ("toLevelExtra"), the area writes its record (not a full save: the saved level and position
// stay), and the level on the other side loads at the end of the frame. Once per level.
class AreaChangeScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/area_change.gd";
    static void register_class();

    bool isAreaChange() const;           // true
    eng::String getToLevel() const;      // the level on the other side
    eng::String getToLevelExtra() const; // which entrance of it
    void physicsProcess(double delta);
    bool isUsed() const;                 // the player went through

private:
    eng::String to_level_, to_level_extra_;
    double radius_ = 8.0;
    bool used_ = false;
};

// A harmful spot: every `interval` seconds it hits each living unit of the area within `radius`
// of it with `damage`, by the unit's `hit` (or `forceHit`, past the unit's hit window, when
// `forced`). With `only` set it hits just the unit of that node name ("Player"). The hits that
// landed and what they took go to its log.
class HazardScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/hazard.gd";
    static void register_class();

    void physicsProcess(double delta);
    eng::Array getHitLog() const; // "Victim 30 -> 30": the unit, the damage, what the hit took
    int getHitCount() const;      // hits tried

private:
    double damage_ = 1.0;
    double interval_ = 1.0;
    double radius_ = 8.0;
    bool forced_ = false;
    eng::String only_;
    double timer_ = 0.0;
    int hits_ = 0;
    eng::Array log_;
    void strike();
};

// A drift order for a sea mine: `delay` seconds after the level starts, it sends the mine at
// `mine` (a path from it) drifting to `target` and, when `explodeAfter` is above 0, sets it to go
// off that many seconds later. Once only.
class MineDriftScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/objects/mine_drift.gd";
    static void register_class();

    void physicsProcess(double delta);
    bool isSent() const; // the order went out

private:
    eng::String mine_;
    eng::Vector2 target_;
    double delay_ = 1.0;
    double explode_after_ = 0.0;
    double timer_ = 0.0;
    bool sent_ = false;
};

} // namespace datapack
