#include "runtime/world/Audio.hpp"

#include "runtime/Log.hpp"

#include <cmath>

namespace eng {

void AudioVoice::play(double from_position) {
    if (!std::isfinite(from_position) || from_position < 0) from_position = 0;
    playing = true;
    from = from_position;
    ++play_count;
}

void AudioStreamPlayer2D::set_max_distance(double d) {
    if (!(d > 0) || !std::isfinite(d)) {
        Log::error("AudioStreamPlayer2D::set_max_distance: " + std::to_string(d) + " is not a distance.");
        return;
    }
    max_distance_ = d;
}

void AudioStream::_bind_methods() {}

void AudioStreamPlayer::_bind_methods() {
    const char *C = "AudioStreamPlayer";
    bind_method<AudioStreamPlayer>("play", &AudioStreamPlayer::play, {Variant(0.0)});
    bind_method<AudioStreamPlayer>("stop", &AudioStreamPlayer::stop);
    bind_method<AudioStreamPlayer>("is_playing", &AudioStreamPlayer::is_playing);
    bind_method<AudioStreamPlayer>("get_stream", &AudioStreamPlayer::get_stream);
    bind_method<AudioStreamPlayer>("set_stream", &AudioStreamPlayer::set_stream);
    bind_method<AudioStreamPlayer>("get_volume_db", &AudioStreamPlayer::get_volume_db);
    bind_method<AudioStreamPlayer>("set_volume_db", &AudioStreamPlayer::set_volume_db);
    bind_property(C, "stream", "set_stream", "get_stream");
    bind_property(C, "volume_db", "set_volume_db", "get_volume_db");
}

void AudioStreamPlayer2D::_bind_methods() {
    const char *C = "AudioStreamPlayer2D";
    bind_method<AudioStreamPlayer2D>("play", &AudioStreamPlayer2D::play, {Variant(0.0)});
    bind_method<AudioStreamPlayer2D>("stop", &AudioStreamPlayer2D::stop);
    bind_method<AudioStreamPlayer2D>("is_playing", &AudioStreamPlayer2D::is_playing);
    bind_method<AudioStreamPlayer2D>("get_stream", &AudioStreamPlayer2D::get_stream);
    bind_method<AudioStreamPlayer2D>("set_stream", &AudioStreamPlayer2D::set_stream);
    bind_method<AudioStreamPlayer2D>("get_volume_db", &AudioStreamPlayer2D::get_volume_db);
    bind_method<AudioStreamPlayer2D>("set_volume_db", &AudioStreamPlayer2D::set_volume_db);
    bind_method<AudioStreamPlayer2D>("get_attenuation", &AudioStreamPlayer2D::get_attenuation);
    bind_method<AudioStreamPlayer2D>("set_attenuation", &AudioStreamPlayer2D::set_attenuation);
    bind_method<AudioStreamPlayer2D>("get_max_distance", &AudioStreamPlayer2D::get_max_distance);
    bind_method<AudioStreamPlayer2D>("set_max_distance", &AudioStreamPlayer2D::set_max_distance);
    bind_property(C, "stream", "set_stream", "get_stream");
    bind_property(C, "volume_db", "set_volume_db", "get_volume_db");
    bind_property(C, "attenuation", "set_attenuation", "get_attenuation");
    bind_property(C, "max_distance", "set_max_distance", "get_max_distance");
}

} // namespace eng
