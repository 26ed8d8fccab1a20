#pragma once
// The data pack's "loader" service: the current area and the nodes around it, the screen scale,
// configuration, the loading hand-shake with the game library, the fade and the music calls.

#include "runtime/Node.hpp"
#include "runtime/Script.hpp"

#include <cstdint>
#include <string>

namespace datapack {

class LoaderScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/loader.gd";

    static void register_class(); // registers the script class under kPath with its methods, signal and property

    eng::Variant getAreaScript() const;    // the current area; nil when none or freed
    void setCurrentArea(eng::Object *area); // makes area current (null clears)
    eng::Variant getMap() const;           // /root/Root/Map or nil
    eng::Variant getHud() const;           // /root/Root/Hud or nil
    eng::Variant getPlayer() const;        // the current area's child "Player" or nil
    eng::Variant getSteam() const;         // the platform object or nil
    void setSteam(eng::Object *steam);     // sets it (null clears)

    double getScale() const;               // the screen scale S
    eng::Vector2 getVectorScale() const;   // (S, S)
    void setScale(double scale);           // stores S and emits "on_resized"
    double getBaseWidth() const;           // the unscaled screen width
    double getBaseHeight() const;          // the unscaled screen height
    void setBaseSize(double width, double height); // sets both
    eng::Variant getScreenLayer() const;   // the screen layer or nil
    void setScreenLayer(eng::Object *layer); // sets it (null clears)

    bool isDev() const;                        // a developer build
    void setDev(bool dev);                     // sets that flag
    eng::String getVersion() const;            // the game version text
    void setVersion(const eng::String &version); // sets it
    bool getShowFps() const;                   // the FPS counter is shown
    void setShowFps(bool shown, bool save);    // stores shown, records save

    bool isLoading() const;            // between a level load and onLoadingComplete
    void setLoading(bool loading);     // sets that flag
    void onLoadingComplete();          // the game library's level is up: clears loading, counted
    int getLoadingCompleteCount() const; // onLoadingComplete calls so far

    void doFadeIn(double seconds);     // starts a fade of that length
    bool isFading() const;             // fade time is left
    void physicsProcess(double delta); // counts the fade down

    bool loadData();                   // a saved game was loaded; the flag is consumed
    void setLoadedFromSave(bool loaded); // sets that flag
    void saveData(bool full);          // recorded: count and last argument

    void clearConditions();                  // recorded in the music log
    void playTrack(const eng::String &track); // recorded in the music log; becomes currentTrack
    eng::Array getMusicLog() const;          // "clearConditions", "playTrack:NAME" in call order

    eng::String getCurLevel() const;            // the current level's name
    void setCurLevel(const eng::String &level); // sets it

    bool rootHasNode(const eng::String &path) const;         // a node at that path from the tree root
    eng::Variant rootGetNode(const eng::String &path) const; // that node or nil

    // Instances res://levels/<name>.tscn, makes it the current area, stages it (loadStage) and puts
    // it under /root/Root/Level in place of the level there; loading is on from here. An engine
    // error names a level that does not load, and the old level then stays.
    void loadLevel(const eng::String &name);

    int save_data_count() const { return save_data_count_; }             // saveData calls
    bool last_save_full() const { return last_save_full_; }              // saveData's last argument
    bool show_fps_saved() const { return show_fps_saved_; }              // setShowFps's last second argument
    const eng::String &last_level() const { return last_level_; }        // loadLevel's last name
    const eng::String &current_track() const { return current_track_; }  // the last track played

private:
    uint64_t area_id_ = 0; // by id, so that a freed area is seen as gone
    eng::Variant steam_;
    eng::Variant screen_layer_;
    double scale_ = 1.0;
    double base_width_ = 480.0;
    double base_height_ = 270.0;
    bool dev_ = false;
    eng::String version_ = "1.0";
    bool show_fps_ = false;
    bool show_fps_saved_ = false;
    bool loading_ = false;
    int loading_complete_count_ = 0;
    double fade_left_ = 0.0;
    bool loaded_from_save_ = false;
    int save_data_count_ = 0;
    bool last_save_full_ = false;
    eng::Array music_log_;
    eng::String current_track_;
    eng::String cur_level_;
    eng::String last_level_;

    eng::Node *area() const;
    eng::Node *from_root(const eng::String &path) const;
};

} // namespace datapack
