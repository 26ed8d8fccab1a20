/*
 * Moves a playback position through an Animation and writes the results to the nodes that its
 * tracks name. play() picks the animation and the start position, and advance() turns a time step
 * into a new position, wraps or clamps it, and hands the stretch covered to apply_tracks(). That
 * method samples continuous tracks at the new position, while discrete and method tracks react to
 * the keys passed on the way. Setters and signal handlers may run scripts that stop, restart or
 * free the player, so state is stored before they run and checked again afterwards.
 */
#include "runtime/world/AnimationPlayer.hpp"

#include "runtime/Log.hpp"

#include <cmath>

namespace eng {

namespace {

// "position" sets the property; "modulate:a" or "position:x" sets one channel of it.
bool set_track_property(Node *node, const NodePath &path, const Variant &value) {
    // One subname is a plain property and two are a property and its channel; other counts are
    // refused. For a channel the whole value is read, one component changed and the whole written
    // back: with "modulate:a" and 0.5, r, g and b keep what the node has now. False means nothing
    // was set, or that the node refused the value.
    int n = path.get_subname_count();
    if (n == 1) return node->set(path.get_subname(0), value);
    if (n != 2) return false;
    bool valid = false;
    Variant whole = node->get(path.get_subname(0), &valid);
    if (!valid) return false;
    std::string part = path.get_subname(1).std_str();
    float f = float(double(value));
    if (whole.get_type() == Variant::VECTOR2) {
        Vector2 v = whole;
        if (part == "x") v.x = f;
        else if (part == "y") v.y = f;
        else return false;
        return node->set(path.get_subname(0), v);
    }
    if (whole.get_type() == Variant::COLOR) {
        Color c = whole;
        if (part == "r") c.r = f;
        else if (part == "g") c.g = f;
        else if (part == "b") c.b = f;
        else if (part == "a") c.a = f;
        else return false;
        return node->set(path.get_subname(0), c);
    }
    return false;
}

} // namespace

// Adding under a name already in use replaces the entry. If the old animation is playing it goes
// on, because current_ holds its own reference; the new one is picked up by the next play().
int AnimationPlayer::add_animation(const String &name, Ref<Animation> animation) {
    if (name.empty() || animation.is_null()) {
        Log::error("AnimationPlayer::add_animation: a name and an animation are needed.");
        return godot::ERR_INVALID_PARAMETER;
    }
    animations_[name.std_str()] = animation;
    return godot::OK;
}

// Only the library entry goes. An animation that is playing runs on through current_, but a later
// play() of that name fails, even when it is still the assigned one.
void AnimationPlayer::remove_animation(const String &name) {
    if (!animations_.erase(name.std_str()))
        Log::error("AnimationPlayer::remove_animation: no animation '" + name.std_str() + "'.");
}

bool AnimationPlayer::has_animation(const String &name) const { return animations_.count(name.std_str()) != 0; }

Ref<Animation> AnimationPlayer::get_animation(const String &name) const {
    auto it = animations_.find(name.std_str());
    return it == animations_.end() ? Ref<Animation>() : it->second;
}

// The order comes from the std::map, which sorts its keys byte by byte.
godot::PoolStringArray AnimationPlayer::get_animation_list() const {
    godot::PoolStringArray out;
    for (auto &e : animations_) out.append(String(e.first.c_str()));
    return out;
}

// The blend time is accepted so that callers can pass it, and ignored. All failures return before
// any member is written, so a bad name leaves the running animation as it was.
void AnimationPlayer::play(const String &p_name, double, double custom_speed, bool from_end) {
    String name = p_name.empty() ? assigned_ : p_name;
    if (name.empty()) {
        Log::error("AnimationPlayer::play: no animation was given and none is assigned.");
        return;
    }
    auto it = animations_.find(name.std_str());
    if (it == animations_.end()) {
        Log::error("AnimationPlayer::play: animation not found: '" + name.std_str() + "'.");
        return;
    }
    Ref<Animation> anim = it->second;
    double len = anim->get_length();
    // Resuming keeps the position, with two exceptions. With a length of 2, a position of 2 goes
    // back to 0 for a normal start, and a position of 0 goes to 2 with from_end, so that playing
    // backwards has somewhere to go. A position of 0.7 stays in both cases.
    if (name != assigned_) {
        position_ = from_end ? len : 0;
    } else if (from_end && position_ == 0) {
        position_ = len;
    } else if (!from_end && position_ >= len) {
        position_ = 0; // it had ended: play it again
    }
    // Must come before assigned_ is overwritten, since the comparison tells a new animation from a
    // resumed one. Resuming in the middle keeps the flags, so pausing and playing again does not
    // repeat the errors.
    if (name != assigned_ || position_ == 0 || position_ == len) reported_.clear();
    assigned_ = name;
    current_ = anim;
    // Zero and negative speeds are kept: zero holds the position and negative plays backwards. NaN
    // and infinity become 1.
    custom_speed_ = std::isfinite(custom_speed) ? custom_speed : 1.0;
    playing_ = true;
}

// Without reset this is a pause: position and current animation stay for the getters and the next
// play(). assigned_ survives both forms, so play() without a name still works after a reset and
// starts from 0.
void AnimationPlayer::stop(bool reset) {
    playing_ = false;
    if (reset) {
        current_ = Ref<Animation>();
        position_ = 0;
    }
}

// An animation that ended by itself is still current, so this goes on returning the end position
// until stop() resets it.
double AnimationPlayer::get_current_animation_position() const {
    if (current_.is_null()) {
        Log::error("AnimationPlayer::get_current_animation_position: there is no current animation.");
        return 0;
    }
    return position_;
}

double AnimationPlayer::get_current_animation_length() const {
    if (current_.is_null()) {
        Log::error("AnimationPlayer::get_current_animation_length: there is no current animation.");
        return 0;
    }
    return current_->get_length();
}

void AnimationPlayer::set_speed_scale(double scale) {
    if (!std::isfinite(scale)) {
        Log::error("AnimationPlayer::set_speed_scale: the scale is not a number.");
        return;
    }
    speed_scale_ = scale;
}

void AnimationPlayer::ready_hook() {
    if (autoplay_.empty()) return;
    if (!has_animation(autoplay_)) {
        Log::error("AnimationPlayer: the autoplay animation '" + autoplay_.std_str() + "' does not exist.");
        return;
    }
    play(autoplay_);
    advance(0); // the first values show at once, as the engine's autoplay does
}

// There is one flag per track index, shared by all messages, so a track that first could not be
// resolved stays silent about later problems too, until play() clears the flags.
void AnimationPlayer::report_once(size_t track, const std::string &message) {
    if (reported_.size() <= track) reported_.resize(track + 1, 0);
    if (reported_[track]) return;
    reported_[track] = 1;
    Log::error("AnimationPlayer '" + get_name().std_str() + "', animation '" + assigned_.std_str() + "': " + message);
}

bool AnimationPlayer::apply_tracks(Animation *anim, double from, double to, bool forward, bool wrapped, bool ended) {
    uint64_t self = get_instance_id();
    double len = anim->get_length();
    // With no root every track counts as unresolved and is reported below.
    Node *root = get_node_or_null(root_);
    std::vector<int> keys;
    // Indexed afresh each time: a setter's script may edit the shared resource.
    for (size_t i = 0; i < anim->tracks().size(); ++i) {
        const Animation::Track &t = anim->tracks()[i];
        Node *node = root ? root->get_node_or_null(t.path) : nullptr;
        if (!node) {
            report_once(i, "couldn't resolve track '" + String(t.path).std_str() + "'.");
            continue;
        }
        keys.clear();
        // Continuous value tracks need no key search, as they depend only on where the step lands.
        // The other tracks need the keys that the step passed.
        bool continuous = t.type == Animation::TYPE_VALUE && t.update == Animation::UPDATE_CONTINUOUS;
        if (!continuous) {
            // Keys passed on the way: forward [from, to), backward (to, from]; the end itself when
            // the move ends the animation there.
            if (forward && !wrapped) anim->keys_between(int(i), from, true, to, ended, false, keys);
            else if (forward) {
                // A forward wrap is two stretches in playing order. With length 1, going from 0.9
                // to 0.2 takes [0.9, 1) and then [0, 0.2). Leaving out the upper end means a key
                // at exactly 0.2 runs in the next step, not in both.
                anim->keys_between(int(i), from, true, len, false, false, keys);
                anim->keys_between(int(i), 0, true, to, false, false, keys);
            } else if (!wrapped) anim->keys_between(int(i), to, ended, from, true, true, keys);
            else {
                // The mirror image for playing backwards: with length 1, going from 0.2 to 0.9
                // takes 0.2 down to 0 and then 1 down to just above 0.9. Descending order keeps
                // the keys in the order they were passed.
                anim->keys_between(int(i), 0, true, from, true, true, keys);
                anim->keys_between(int(i), to, false, len, true, true, keys);
            }
        }
        if (t.type == Animation::TYPE_METHOD) {
            // Calls are handed to the tree's queue in the order the keys were passed. A node
            // outside a tree has no queue, so its calls are dropped.
            SceneTree *tree = node->tree();
            for (int k : keys) {
                const Dictionary d = t.keys[size_t(k)].value;
                if (tree) tree->queue_call(node, String(d.get("method")), Array(d.get("args")));
            }
            continue;
        }
        if (t.path.get_subname_count() == 0) {
            report_once(i, "track '" + String(t.path).std_str() + "' names no property.");
            continue;
        }
        Variant value;
        bool have = false;
        if (continuous) have = anim->value_at(int(i), to, value);
        else if (!keys.empty()) {
            // When a step passes several discrete keys only the last one counts: moving from 0.1
            // to 0.5 over keys at 0.2 and 0.4 sets the value of 0.4. Played backwards, the list
            // descends and its last entry is 0.2.
            value = t.keys[size_t(keys.back())].value;
            have = true;
        }
        // A discrete track that passed no key leaves the property alone, so values set by scripts
        // between keys survive.
        if (!have) continue;
        if (!set_track_property(node, t.path, value))
            report_once(i, "can't set '" + String(t.path).std_str() + "'.");
        // A setter may run script code that frees the player or its root.
        if (!ObjectDB::get(self)) return false;
        // The setter may have freed or moved the root, so the old pointer must not be used for the
        // next track.
        root = get_node_or_null(root_);
    }
    return true;
}

void AnimationPlayer::advance(double delta) {
    if (!playing_ || current_.is_null()) return;
    Ref<Animation> anim = current_; // the handlers below may drop the player's own hold
    double len = anim->get_length();
    // The two speeds multiply and the sign of the product gives the direction, so two negative
    // speeds play forwards. A zero step counts as forward.
    double step = delta * speed_scale_ * custom_speed_;
    if (!std::isfinite(step)) return;
    double from = position_, to = from + step;
    bool forward = step >= 0, wrapped = false, ended = false;
    if (anim->has_loop()) {
        // An empty loop is pinned to 0, which also keeps fmod from dividing by zero.
        if (len <= 0) to = 0;
        else if (to >= len || to < 0) {
            wrapped = true;
            // fmod keeps the sign of its first operand, hence the correction: with length 1, 1.2
            // gives 0.2, while -0.1 stays -0.1 and becomes 0.9.
            to = std::fmod(to, len);
            if (to < 0) to += len;
        }
    } else if (forward && to >= len) {
        to = len;
        ended = true;
    } else if (!forward && to <= 0) {
        to = 0;
        ended = true;
    }
    // Stored before the tracks run, so that scripts called by setters read the new position, and a
    // stop() or play() they make is not overwritten afterwards.
    position_ = to;
    uint64_t self = get_instance_id();
    if (!apply_tracks(anim.ptr(), from, to, forward, wrapped, ended)) return;
    if (!ObjectDB::get(self) || current_.ptr() != anim.ptr() || !playing_) return; // restarted meanwhile
    if (!ended) return;
    // Cleared before the signal, so a handler can call play() to chain or repeat an animation
    // without that being undone here.
    playing_ = false;
    if (len <= 0) return; // an empty animation ends without the signal, as in the engine
    String name = assigned_;
    emit(String("animation_finished"), name);
}

void AnimationPlayer::_bind_methods() {
    const char *C = "AnimationPlayer";
    bind_method<AnimationPlayer>("add_animation", &AnimationPlayer::add_animation);
    bind_method<AnimationPlayer>("remove_animation", &AnimationPlayer::remove_animation);
    bind_method<AnimationPlayer>("has_animation", &AnimationPlayer::has_animation);
    bind_method<AnimationPlayer>("get_animation", &AnimationPlayer::get_animation);
    bind_method<AnimationPlayer>("get_animation_list", &AnimationPlayer::get_animation_list);
    // These defaults repeat those of the C++ declaration and have to change together with them.
    bind_method<AnimationPlayer>("play", &AnimationPlayer::play,
                                 {Variant(String()), Variant(-1.0), Variant(1.0), Variant(false)});
    bind_method<AnimationPlayer>("stop", &AnimationPlayer::stop, {Variant(true)});
    bind_method<AnimationPlayer>("is_playing", &AnimationPlayer::is_playing);
    bind_method<AnimationPlayer>("get_current_animation", &AnimationPlayer::get_current_animation);
    bind_method<AnimationPlayer>("get_assigned_animation", &AnimationPlayer::get_assigned_animation);
    bind_method<AnimationPlayer>("get_current_animation_position", &AnimationPlayer::get_current_animation_position);
    bind_method<AnimationPlayer>("get_current_animation_length", &AnimationPlayer::get_current_animation_length);
    bind_method<AnimationPlayer>("get_speed_scale", &AnimationPlayer::get_speed_scale);
    bind_method<AnimationPlayer>("set_speed_scale", &AnimationPlayer::set_speed_scale);
    bind_method<AnimationPlayer>("get_autoplay", &AnimationPlayer::get_autoplay);
    bind_method<AnimationPlayer>("set_autoplay", &AnimationPlayer::set_autoplay);
    bind_method<AnimationPlayer>("get_root", &AnimationPlayer::get_root);
    bind_method<AnimationPlayer>("set_root", &AnimationPlayer::set_root);
    // Properties refer to their accessors by the names bound above. Two of them differ from the
    // accessors: root_node uses set_root, and playback_speed uses set_speed_scale.
    bind_property(C, "autoplay", "set_autoplay", "get_autoplay");
    bind_property(C, "root_node", "set_root", "get_root");
    bind_property(C, "playback_speed", "set_speed_scale", "get_speed_scale");
    bind_signal(C, "animation_finished");
}

} // namespace eng
