#pragma once

#include "AudioStream.hpp"
#include "Node2D.hpp"
#include "Ref.hpp"

namespace godot {

// Records what it plays; no sound is made. Unrelated to AudioStreamPlayer.
class AudioStreamPlayer2D : public Node2D {
public:
    static const char *___get_class_name() { return "AudioStreamPlayer2D"; }
    static AudioStreamPlayer2D *_new();

    void play(real_t from_position = 0.0); // a playing player restarts
    void stop();
    bool is_playing() const;
    Ref<AudioStream> get_stream() const;
    void set_stream(const Ref<AudioStream> &stream);
    real_t get_volume_db() const;
    void set_volume_db(real_t volume_db);
    real_t get_attenuation() const;        // 1 by default
    void set_attenuation(real_t curve);
    real_t get_max_distance() const;       // 2000 by default
    void set_max_distance(real_t pixels);
};

} // namespace godot
