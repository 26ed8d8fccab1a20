#pragma once
// Audio players as recorded state: nothing is heard, but what was played, how often and how loud
// stays readable for tests.

#include "runtime/Node2D.hpp"
#include "runtime/Resource.hpp"

namespace eng {

class AudioStream : public Resource {
    ENG_CLASS(AudioStream, Resource)
};

// The state both players share; each player class forwards to it.
struct AudioVoice {
    Ref<AudioStream> stream;
    double volume_db = 0;
    bool playing = false;
    double from = 0;     // the position the last play started at
    int play_count = 0;  // every play(), restarts included

    void play(double from_position);
    void stop() { playing = false; }
};

class AudioStreamPlayer : public Node {
    ENG_CLASS(AudioStreamPlayer, Node)
public:
    // A playing player restarts: it has one voice.
    void play(double from_position = 0) { voice_.play(from_position); }
    void stop() { voice_.stop(); }
    bool is_playing() const { return voice_.playing; }
    Ref<AudioStream> get_stream() const { return voice_.stream; }
    void set_stream(Ref<AudioStream> s) { voice_.stream = s; }
    double get_volume_db() const { return voice_.volume_db; }
    void set_volume_db(double db) { voice_.volume_db = db; }
    const AudioVoice &voice() const { return voice_; }

private:
    AudioVoice voice_;
};

class AudioStreamPlayer2D : public Node2D {
    ENG_CLASS(AudioStreamPlayer2D, Node2D)
public:
    void play(double from_position = 0) { voice_.play(from_position); }
    void stop() { voice_.stop(); }
    bool is_playing() const { return voice_.playing; }
    Ref<AudioStream> get_stream() const { return voice_.stream; }
    void set_stream(Ref<AudioStream> s) { voice_.stream = s; }
    double get_volume_db() const { return voice_.volume_db; }
    void set_volume_db(double db) { voice_.volume_db = db; }
    double get_attenuation() const { return attenuation_; }
    void set_attenuation(double a) { attenuation_ = a; }
    double get_max_distance() const { return max_distance_; }
    void set_max_distance(double d);
    const AudioVoice &voice() const { return voice_; }

private:
    AudioVoice voice_;
    double attenuation_ = 1;
    double max_distance_ = 2000;
};

} // namespace eng
