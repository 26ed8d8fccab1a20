/*
 * Stores an animation as a list of tracks, each with keys sorted by time, and answers what a
 * player needs from them. Editing methods check indices and values, log an engine error and leave
 * the data alone when a check fails. Playback goes through value_at, which samples or blends a
 * track at a time, and keys_between, which lists the keys inside a span of time; both stay silent
 * on a bad track. The binary searches depend on key times staying sorted and distinct, which
 * track_insert_key ensures. Tracks and keys are addressed by position, so inserting or removing
 * one shifts the indices after it.
 */
#include "runtime/world/Animation.hpp"

#include "runtime/Log.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool is_number(const Variant &v) { return v.get_type() == Variant::REAL || v.get_type() == Variant::INT; }

// Reals, vectors and colours blend; everything else (bools, ints, strings...) holds until the next key.
bool blendable(const Variant &a, const Variant &b) {
    // Two INT keys hold, but an INT beside a REAL blends: 1 and 2.0 pass through 1.5. Of the
    // vector types, VECTOR2 alone blends; other types hold.
    Variant::Type ta = a.get_type(), tb = b.get_type();
    if (is_number(a) && is_number(b)) return ta == Variant::REAL || tb == Variant::REAL;
    return ta == tb && (ta == Variant::VECTOR2 || ta == Variant::COLOR);
}

// Expects a pair that blendable accepted, since anything that is neither VECTOR2 nor COLOR is read
// as a number. The numeric result is a REAL even if one key was an INT.
Variant blend(const Variant &a, const Variant &b, double w) {
    if (a.get_type() == Variant::VECTOR2) {
        Vector2 va = a, vb = b;
        return Variant(va + (vb - va) * real_t(w));
    }
    if (a.get_type() == Variant::COLOR) {
        Color ca = a, cb = b;
        float f = float(w);
        return Variant(Color(ca.r + (cb.r - ca.r) * f, ca.g + (cb.g - ca.g) * f, ca.b + (cb.b - ca.b) * f,
                             ca.a + (cb.a - ca.a) * f));
    }
    double da = a, db = b;
    return Variant(da + (db - da) * w);
}

} // namespace

// Logs under the name of the public method that was called, so callers simply return their
// fallback value on false.
bool Animation::valid_track(int track, const char *method) const {
    if (track >= 0 && track < int(tracks_.size())) return true;
    Log::error(std::string("Animation::") + method + ": track " + std::to_string(track) + " does not exist.");
    return false;
}

// The track is checked first because its key list is needed for the second check; one bad call
// logs one error.
bool Animation::valid_key(int track, int key, const char *method) const {
    if (!valid_track(track, method)) return false;
    if (key >= 0 && key < int(tracks_[size_t(track)].keys.size())) return true;
    Log::error(std::string("Animation::") + method + ": key " + std::to_string(key) + " of track " +
               std::to_string(track) + " does not exist.");
    return false;
}

// Just the "method" entry is checked; other entries of the Dictionary are accepted as they are.
bool Animation::valid_method_key(const Variant &v) {
    if (v.get_type() != Variant::DICTIONARY) return false;
    const Dictionary d = v;
    return d.get("method").get_type() == Variant::STRING;
}

// Zero is allowed. The negated comparison also refuses NaN. Keys are not touched, so a shortened
// animation may keep keys beyond its end, and value_at has to cope with them.
void Animation::set_length(double length) {
    if (!(length >= 0) || !std::isfinite(length)) {
        Log::error("Animation::set_length: " + std::to_string(length) + " is not a length.");
        return;
    }
    length_ = length;
}

int Animation::add_track(int type, int at_position) {
    if (type != TYPE_VALUE && type != TYPE_METHOD) {
        Log::error("Animation::add_track: track type " + std::to_string(type) + " is not supported.");
        return -1;
    }
    Track t;
    t.type = type;
    // A position outside 0 to the track count means append, which is how the bound default of -1
    // works. The index really used is returned.
    if (at_position < 0 || at_position > int(tracks_.size())) at_position = int(tracks_.size());
    tracks_.insert(tracks_.begin() + at_position, std::move(t));
    return at_position;
}

void Animation::remove_track(int track) {
    if (valid_track(track, "remove_track")) tracks_.erase(tracks_.begin() + track);
}

int Animation::track_get_type(int track) const {
    return valid_track(track, "track_get_type") ? tracks_[size_t(track)].type : -1;
}

NodePath Animation::track_get_path(int track) const {
    return valid_track(track, "track_get_path") ? tracks_[size_t(track)].path : NodePath();
}

void Animation::track_set_path(int track, const NodePath &path) {
    if (valid_track(track, "track_set_path")) tracks_[size_t(track)].path = path;
}

// Returns the first match whatever its type; several tracks may share a path. Finding none is an
// ordinary answer and logs nothing.
int Animation::find_track(const NodePath &path) const {
    for (size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].path == path) return int(i);
    return -1;
}

int Animation::track_insert_key(int track, double time, const Variant &key, double transition) {
    if (!valid_track(track, "track_insert_key")) return -1;
    // Times past the animation's length are accepted; negative and non-finite ones are not, as NaN
    // would upset the sorted order.
    if (!(time >= 0) || !std::isfinite(time)) {
        Log::error("Animation::track_insert_key: " + std::to_string(time) + " is not a key time.");
        return -1;
    }
    Track &t = tracks_[size_t(track)];
    if (t.type == TYPE_METHOD && !valid_method_key(key)) {
        Log::error("Animation::track_insert_key: a method key is a Dictionary with a \"method\" String.");
        return -1;
    }
    // Finds the first key not earlier than the time. An equal time overwrites that key; otherwise
    // inserting right there keeps the order. With keys at 0 and 2, inserting at 1 returns index 1
    // and the key at 2 moves to index 2.
    auto it = std::lower_bound(t.keys.begin(), t.keys.end(), time, [](const Key &k, double v) { return k.time < v; });
    if (it != t.keys.end() && it->time == time) {
        it->value = key;
        it->transition = transition;
    } else {
        it = t.keys.insert(it, Key{time, transition, key});
    }
    return int(it - t.keys.begin());
}

void Animation::track_remove_key(int track, int key) {
    if (valid_key(track, key, "track_remove_key")) {
        auto &keys = tracks_[size_t(track)].keys;
        keys.erase(keys.begin() + key);
    }
}

int Animation::track_get_key_count(int track) const {
    return valid_track(track, "track_get_key_count") ? int(tracks_[size_t(track)].keys.size()) : 0;
}

Variant Animation::track_get_key_value(int track, int key) const {
    return valid_key(track, key, "track_get_key_value") ? tracks_[size_t(track)].keys[size_t(key)].value : Variant();
}

void Animation::track_set_key_value(int track, int key, const Variant &value) {
    if (!valid_key(track, key, "track_set_key_value")) return;
    // The same rule as on insertion, so a method track cannot gain a malformed key through a later
    // edit.
    if (tracks_[size_t(track)].type == TYPE_METHOD && !valid_method_key(value)) {
        Log::error("Animation::track_set_key_value: a method key is a Dictionary with a \"method\" String.");
        return;
    }
    tracks_[size_t(track)].keys[size_t(key)].value = value;
}

double Animation::track_get_key_time(int track, int key) const {
    return valid_key(track, key, "track_get_key_time") ? tracks_[size_t(track)].keys[size_t(key)].time : 0;
}

// Finds the last key at or before the time, or -1 if the time precedes them all. With keys at 0, 1
// and 2, time 1.5 gives index 1; with exact set it gives -1, because that key lies more than 1e-6
// earlier.
int Animation::track_find_key(int track, double time, bool exact) const {
    if (!valid_track(track, "track_find_key")) return -1;
    const auto &keys = tracks_[size_t(track)].keys;
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](double v, const Key &k) { return v < k.time; });
    if (it == keys.begin()) return -1;
    int idx = int(it - keys.begin()) - 1;
    if (exact && std::fabs(keys[size_t(idx)].time - time) > 1e-6) return -1;
    return idx;
}

// An unsupported mode leaves the current one in place. The track's type is not checked.
void Animation::value_track_set_update_mode(int track, int mode) {
    if (!valid_track(track, "value_track_set_update_mode")) return;
    if (mode != UPDATE_CONTINUOUS && mode != UPDATE_DISCRETE) {
        Log::error("Animation::value_track_set_update_mode: update mode " + std::to_string(mode) + " is not supported.");
        return;
    }
    tracks_[size_t(track)].update = mode;
}

int Animation::value_track_get_update_mode(int track) const {
    return valid_track(track, "value_track_get_update_mode") ? tracks_[size_t(track)].update : 0;
}

void Animation::track_set_interpolation_type(int track, int type) {
    if (!valid_track(track, "track_set_interpolation_type")) return;
    // Cubic keys are played as linear ones: no animation of ours needs the curve.
    tracks_[size_t(track)].interpolation = type == INTERPOLATION_NEAREST ? INTERPOLATION_NEAREST : INTERPOLATION_LINEAR;
}

int Animation::track_get_interpolation_type(int track) const {
    return valid_track(track, "track_get_interpolation_type") ? tracks_[size_t(track)].interpolation : 0;
}

// Leaves out untouched and returns false for a bad track or one without keys. Neither the track
// type nor the update mode is consulted, so a caller that treats those differently must check them
// itself.
bool Animation::value_at(int track, double time, Variant &out) const {
    if (track < 0 || track >= int(tracks_.size())) return false;
    const Track &t = tracks_[size_t(track)];
    const auto &keys = t.keys;
    if (keys.empty()) return false;
    int n = int(keys.size());
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](double v, const Key &k) { return v < k.time; });
    int idx = int(it - keys.begin()) - 1; // the last key at or before the time
    // A single key has nothing to blend with across the loop's end, so it is treated as a
    // constant.
    bool wrap = loop_ && n > 1;
    if (t.interpolation == INTERPOLATION_NEAREST) {
        // Before the first key a looping animation still shows its last key, carried over from the
        // previous round; otherwise the first key's value applies early.
        out = keys[size_t(idx < 0 ? (wrap ? n - 1 : 0) : idx)].value;
        return true;
    }
    // Between the last and the first key a looping animation blends across its end.
    const Key *a, *b;
    double ta, tb;
    if (idx < 0) {
        if (!wrap) {
            out = keys.front().value;
            return true;
        }
        a = &keys.back();
        // The last key is placed one length earlier, as if in the previous round. With length 4
        // and keys at 1 and 3, time 0.5 lies between -1 and 1, so w is 0.75.
        ta = a->time - length_;
        b = &keys.front();
        tb = b->time;
    } else if (idx == n - 1) {
        if (!wrap) {
            out = keys.back().value;
            return true;
        }
        a = &keys.back();
        ta = a->time;
        b = &keys.front();
        // The mirror case: the first key is placed one length later. With the same keys, time 3.5
        // lies between 3 and 5, so w is 0.25.
        tb = b->time + length_;
    } else {
        a = &keys[size_t(idx)];
        ta = a->time;
        b = &keys[size_t(idx + 1)];
        tb = b->time;
    }
    // Values that cannot blend keep the earlier key's value until the next key's time is reached.
    if (!blendable(a->value, b->value)) {
        out = a->value;
        return true;
    }
    // The span can be empty or negative across the loop's end: with length 4 and keys at 0 and 4,
    // both ends fall on 4. The test avoids dividing by zero and keeps the earlier key. The clamp
    // stops times outside the span from extrapolating.
    double w = tb > ta ? (time - ta) / (tb - ta) : 0;
    w = std::min(1.0, std::max(0.0, w));
    out = blend(a->value, b->value, w);
    return true;
}

// Appends key indices to out without clearing it, so the caller can gather several spans in a row.
// Descending order suits backward playback, listing later keys first.
void Animation::keys_between(int track, double lo, bool lo_included, double hi, bool hi_included, bool descending,
                             std::vector<int> &out) const {
    if (track < 0 || track >= int(tracks_.size())) return;
    const auto &keys = tracks_[size_t(track)].keys;
    // The flags let neighbouring spans share an end without repeating a key: for keys at 0, 1 and
    // 2, a span from 0 excluded to 1 included gives index 1, and the next, from 1 excluded to 2
    // included, gives index 2.
    auto inside = [&](double k) { return (k > lo || (lo_included && k == lo)) && (k < hi || (hi_included && k == hi)); };
    if (descending) {
        for (size_t i = keys.size(); i-- > 0;)
            if (inside(keys[i].time)) out.push_back(int(i));
    } else {
        for (size_t i = 0; i < keys.size(); ++i)
            if (inside(keys[i].time)) out.push_back(int(i));
    }
}

// value_at and keys_between are not bound, which leaves them to C++ callers. Defaults are restated
// because member function pointers do not carry them.
void Animation::_bind_methods() {
    const char *C = "Animation";
    bind_method<Animation>("get_length", &Animation::get_length);
    bind_method<Animation>("set_length", &Animation::set_length);
    bind_method<Animation>("has_loop", &Animation::has_loop);
    bind_method<Animation>("set_loop", &Animation::set_loop);
    bind_method<Animation>("add_track", &Animation::add_track, {Variant(-1)});
    bind_method<Animation>("remove_track", &Animation::remove_track);
    bind_method<Animation>("get_track_count", &Animation::get_track_count);
    bind_method<Animation>("track_get_type", &Animation::track_get_type);
    bind_method<Animation>("track_get_path", &Animation::track_get_path);
    bind_method<Animation>("track_set_path", &Animation::track_set_path);
    bind_method<Animation>("find_track", &Animation::find_track);
    bind_method<Animation>("track_insert_key", &Animation::track_insert_key, {Variant(1.0)});
    bind_method<Animation>("track_remove_key", &Animation::track_remove_key);
    bind_method<Animation>("track_get_key_count", &Animation::track_get_key_count);
    bind_method<Animation>("track_get_key_value", &Animation::track_get_key_value);
    bind_method<Animation>("track_set_key_value", &Animation::track_set_key_value);
    bind_method<Animation>("track_get_key_time", &Animation::track_get_key_time);
    bind_method<Animation>("track_find_key", &Animation::track_find_key, {Variant(false)});
    bind_method<Animation>("value_track_set_update_mode", &Animation::value_track_set_update_mode);
    bind_method<Animation>("value_track_get_update_mode", &Animation::value_track_get_update_mode);
    bind_method<Animation>("track_set_interpolation_type", &Animation::track_set_interpolation_type);
    bind_method<Animation>("track_get_interpolation_type", &Animation::track_get_interpolation_type);
    bind_property(C, "length", "set_length", "get_length");
    bind_property(C, "loop", "set_loop", "has_loop");
}

} // namespace eng
