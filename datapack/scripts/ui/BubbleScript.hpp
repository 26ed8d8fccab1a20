#pragma once
// The speech bubble ("res://scenes/ui/dialog_pop.tscn"): a unit's short line above its head, in
// the child Label, gone by itself after its time.

#include "runtime/Script.hpp"

namespace datapack {

class BubbleScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/ui/dialog_pop.gd";

    static void register_class(); // registers the script class under kPath with its methods

    void speakText(const eng::String &text, double time); // shows text; with time > 0 the bubble frees itself after it
    void physicsProcess(double delta);                     // counts the time down
    eng::String getText() const;                           // the text shown
    double getTimeLeft() const;                            // seconds until the bubble goes; 0 when it stays

private:
    eng::String text_;
    double left_ = 0.0;
    bool timed_ = false;
};

} // namespace datapack
