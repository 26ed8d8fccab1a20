/*
 * Keeps the state of audio players without producing sound. Both player classes forward to an
 * AudioVoice, which notes the start position and counts the plays, and they share one binding
 * helper for the script interface. Only the 2D player adds attenuation and a maximum distance.
 */
#include "runtime/world/Audio.hpp"

#include "runtime/Log.hpp"

#include <cmath>

namespace eng {

// A negative, NaN or infinite start becomes 0 and the play still counts. Nothing here clears
// playing again; that takes a stop().
void AudioVoice::play(double from_position) {
    if (!std::isfinite(from_position) || from_position < 0) from_position = 0;
    playing = true;
    from = from_position;
    ++play_count;
}

void AudioStreamPlayer2D::set_max_distance(double d) {
    // Written as !(d > 0) because NaN fails every comparison and would slip through d <= 0.
    // Infinity passes that test and is caught by the second. A refused value leaves the old
    // distance in place.
    if (!(d > 0) || !std::isfinite(d)) {
        Log::error("AudioStreamPlayer2D::set_max_distance: " + std::to_string(d) + " is not a distance.");
        return;
    }
    max_distance_ = d;
}

void AudioStream::_bind_methods() {}

namespace {
// What both players share: one voice with its stream and volume.
template <class P> void bind_voice(const char *cls) {
    // The players have different base classes, so a template binds them: P must offer all these
    // accessors under the same names.
    bind_method<P>("play", &P::play, {Variant(0.0)});
    bind_method<P>("stop", &P::stop);
    bind_method<P>("is_playing", &P::is_playing);
    bind_method<P>("get_stream", &P::get_stream);
    bind_method<P>("set_stream", &P::set_stream);
    bind_method<P>("get_volume_db", &P::get_volume_db);
    bind_method<P>("set_volume_db", &P::set_volume_db);
    bind_property(cls, "stream", "set_stream", "get_stream");
    bind_property(cls, "volume_db", "set_volume_db", "get_volume_db");
}
} // namespace

void AudioStreamPlayer::_bind_methods() { bind_voice<AudioStreamPlayer>("AudioStreamPlayer"); }

void AudioStreamPlayer2D::_bind_methods() {
    const char *C = "AudioStreamPlayer2D";
    bind_voice<AudioStreamPlayer2D>(C);
    bind_method<AudioStreamPlayer2D>("get_attenuation", &AudioStreamPlayer2D::get_attenuation);
    bind_method<AudioStreamPlayer2D>("set_attenuation", &AudioStreamPlayer2D::set_attenuation);
    bind_method<AudioStreamPlayer2D>("get_max_distance", &AudioStreamPlayer2D::get_max_distance);
    bind_method<AudioStreamPlayer2D>("set_max_distance", &AudioStreamPlayer2D::set_max_distance);
    bind_property(C, "attenuation", "set_attenuation", "get_attenuation");
    bind_property(C, "max_distance", "set_max_distance", "get_max_distance");
}

} // namespace eng
