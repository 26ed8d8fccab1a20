#pragma once

#include "AudioStream.hpp"
#include "Node.hpp"
#include "Ref.hpp"

namespace godot {

// Records what it plays; no sound is made.
class AudioStreamPlayer : public Node {
public:
    static const char *___get_class_name() { return "AudioStreamPlayer"; }
    static AudioStreamPlayer *_new();

    void play(real_t from_position = 0.0); // a playing player restarts
    void stop();
    bool is_playing() const;
    Ref<AudioStream> get_stream() const;
    void set_stream(const Ref<AudioStream> &stream);
    real_t get_volume_db() const;
    void set_volume_db(real_t volume_db);
};

} // namespace godot
