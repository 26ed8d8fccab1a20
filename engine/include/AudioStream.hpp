/*
 * Declares an audio resource type that adds only its class name.
 */
#pragma once

#include "Resource.hpp"

namespace godot {

class AudioStream : public Resource {
public:
    static const char *___get_class_name() { return "AudioStream"; }
};

} // namespace godot
