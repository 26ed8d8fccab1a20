#pragma once

#include "NodePath.hpp"
#include "Resource.hpp"

namespace godot {

// Shared by every player that holds it: edits show in all of them.
class Animation : public Resource {
public:
    static const char *___get_class_name() { return "Animation"; }
    static Animation *_new();

    enum TrackType { TYPE_VALUE = 0, TYPE_METHOD = 2 };

    real_t get_length() const;
    void set_length(real_t length);
    bool has_loop() const;
    void set_loop(bool enabled);
    int64_t add_track(int64_t type, int64_t at_position = -1);    // the new track's index
    int64_t get_track_count() const;
    NodePath track_get_path(int64_t track) const;
    void track_set_path(int64_t track, const NodePath &path);    // "node:property" or a node for methods
    int64_t find_track(const NodePath &path) const;              // exact match, or -1
    int64_t track_insert_key(int64_t track, real_t time, const Variant &key, real_t transition = 1);
    int64_t track_get_key_count(int64_t track) const;
    Variant track_get_key_value(int64_t track, int64_t key) const;
    void track_set_key_value(int64_t track, int64_t key, const Variant &value);
    real_t track_get_key_time(int64_t track, int64_t key) const;
    int64_t track_find_key(int64_t track, real_t time, bool exact = false) const; // last key at or before, or -1
};

} // namespace godot
