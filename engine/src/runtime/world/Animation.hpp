#pragma once
// An animation resource: a length, a loop flag and tracks of timed keys. Value tracks set a
// property ("path:property"), method tracks call a method; players that share the resource all
// see edits made to it.

#include "runtime/Resource.hpp"

#include <NodePath.hpp>

#include <vector>

namespace eng {

class Animation : public Resource {
    ENG_CLASS(Animation, Resource)
public:
    enum TrackType { TYPE_VALUE = 0, TYPE_METHOD = 2 };
    enum UpdateMode { UPDATE_CONTINUOUS = 0, UPDATE_DISCRETE = 1 };
    enum InterpolationType { INTERPOLATION_NEAREST = 0, INTERPOLATION_LINEAR = 1 };

    struct Key {
        double time = 0;
        double transition = 1;
        Variant value; // method tracks: {"method": String, "args": Array}
    };
    struct Track {
        int type = TYPE_VALUE;
        NodePath path;
        int update = UPDATE_CONTINUOUS;
        int interpolation = INTERPOLATION_LINEAR;
        std::vector<Key> keys; // sorted by time, one key per time
    };

    double get_length() const { return length_; }
    void set_length(double length);
    bool has_loop() const { return loop_; }
    void set_loop(bool loop) { loop_ = loop; }

    int add_track(int type, int at_position = -1); // the new index, or -1
    void remove_track(int track);
    int get_track_count() const { return int(tracks_.size()); }
    int track_get_type(int track) const;
    NodePath track_get_path(int track) const;
    void track_set_path(int track, const NodePath &path);
    int find_track(const NodePath &path) const; // exact match, or -1
    // Keeps keys sorted; a key at a time that already has one replaces it. The key's index, or -1.
    int track_insert_key(int track, double time, const Variant &key, double transition = 1);
    void track_remove_key(int track, int key);
    int track_get_key_count(int track) const;
    Variant track_get_key_value(int track, int key) const;
    void track_set_key_value(int track, int key, const Variant &value);
    double track_get_key_time(int track, int key) const;
    int track_find_key(int track, double time, bool exact = false) const; // last key at or before time
    void value_track_set_update_mode(int track, int mode);
    int value_track_get_update_mode(int track) const;
    void track_set_interpolation_type(int track, int type);
    int track_get_interpolation_type(int track) const;

    // Playback (the player's side).
    const std::vector<Track> &tracks() const { return tracks_; }
    // The value a continuous value track has at a time; false for a track without keys.
    bool value_at(int track, double time, Variant &out) const;
    // Appends the keys with a time between lo and hi (each end included when asked), in ascending
    // or descending time order.
    void keys_between(int track, double lo, bool lo_included, double hi, bool hi_included, bool descending,
                      std::vector<int> &out) const;

private:
    double length_ = 1;
    bool loop_ = false;
    std::vector<Track> tracks_;

    bool valid_track(int track, const char *method) const;
    bool valid_key(int track, int key, const char *method) const;
    static bool valid_method_key(const Variant &v);
};

} // namespace eng
