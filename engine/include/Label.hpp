#pragma once

#include "Control.hpp"

namespace godot {

// Text measured with a fixed pitch: 8 units per character, 14 per line.
class Label : public Control {
public:
    static const char *___get_class_name() { return "Label"; }
    static Label *_new();

    String get_text() const;
    void set_text(const String &text); // the size grows to fit at the next deferred flush, never shrinks
};

} // namespace godot
