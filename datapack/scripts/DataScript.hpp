#pragma once
// The data pack's "data" service: the running game's store and clock, the save on disk, and the
// achievement store. The game library reaches every method by name.

#include "runtime/Script.hpp"

#include <string>

namespace datapack {

class DataScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/data.gd";
    static constexpr const char *kSaveFile = "savegame.txt";
    static constexpr const char *kAchievementsFile = "achievements.txt";

    static void register_class(); // registers the script class under kPath with its methods

    DataScript();
    void attached(); // puts the store on the owner as metadata "gameData"; the owner is set by then

    bool hasGameData(const eng::String &key) const;                      // the store holds key
    eng::Variant getGameData(const eng::String &key) const;              // the stored value itself; nil when missing
    void setGameData(const eng::String &key, const eng::Variant &value); // stores value as given (containers shared)

    double getGameTime() const;   // the clock, store["gameTime"]
    void addGameTime(double dt);  // advances the clock
    void setGameTime(double t);   // sets the clock

    bool getLoadFromDisk() const;        // the running game came from the save
    void setLoadFromDisk(bool from_disk); // sets that flag
    void loadGameData();                 // store <- the save (same store object), then the saved level loads
    void saveGameToDisk();               // the save <- a deep copy of the store, written to the user dir if any
    void setUserDir(const eng::String &dir); // where saves live; reads the files there into the disks

    void loadAchievementsData();                                               // achievements <- their save
    bool hasAchievementsData(const eng::String &key) const;                    // an entry exists
    eng::Dictionary getAchievementsData(const eng::String &key) const;         // the stored entry (shared); empty when missing
    void setAchievementsData(const eng::String &key, const eng::Dictionary &d); // stores d itself
    void saveAchievementsData();                                               // their save <- a deep copy; counted

    void clear();             // a new game: the store emptied in place, the clock at 0
    int getSaveCount() const; // saveAchievementsData calls so far
    int getDiskSaveCount() const; // saveGameToDisk calls so far

    const eng::Dictionary &store() const { return store_; }           // the live store
    const eng::Dictionary &disk() const { return disk_; }             // the game save as last saved or read
    const eng::Dictionary &achievement_disk() const { return achievement_disk_; } // the achievement save
    const std::string &user_dir() const { return user_dir_; }         // "" when saves stay in memory

private:
    eng::Dictionary store_;
    eng::Dictionary disk_;
    eng::Dictionary achievements_;
    eng::Dictionary achievement_disk_;
    bool load_from_disk_ = false;
    int save_count_ = 0;
    int disk_save_count_ = 0;
    std::string user_dir_;

    void replace_store(const eng::Dictionary &from);
    void write_file(const char *name, const eng::Dictionary &d) const;
    eng::Dictionary read_file(const char *name) const;
};

} // namespace datapack
