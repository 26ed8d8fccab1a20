#pragma once
// The display's dialogue box ("Root/Hud/Dialog"): shows a speaker and a text that types out
// letter by letter in its own physics step; after the whole text is out it stays for the given
// time (0 or less: until stopped). Its labels "Speaker" and "Text" show what the box shows.

#include "runtime/Script.hpp"

namespace datapack {

class DialogScript : public eng::HostScript {
public:
    static constexpr const char *kPath = "res://scripts/ui/dialog.gd";
    static constexpr double kLettersPerSecond = 30.0;

    static void register_class(); // registers the script class under kPath with its methods

    void speak(const eng::String &text, const eng::String &speaker, double time); // shows it, type-out from 0
    void stop();                         // hides the box
    void finish();                       // the whole text at once
    bool isFinished() const;             // the whole text is out
    void physicsProcess(double delta);   // types on; hides the box once its time after the text is over
    eng::String getText() const;         // the text being spoken
    eng::String getSpeaker() const;      // its speaker
    eng::String getShownText() const;    // the part typed out so far
    double getProgress() const;          // letters typed out so far (fractional)

private:
    eng::String text_, speaker_;
    double time_ = 0.0;
    double progress_ = 0.0;
    double shown_for_ = 0.0; // seconds since the whole text was out

    int length() const { return text_.length(); }
    void show_labels();
};

} // namespace datapack
