/*
 * Types a text out over physics steps and hides the box once the finished text has stayed for its
 * time. speak resets the shared progress, physicsProcess or finish moves it to the text's length,
 * and only then does the stay time start to count. Each change of progress goes to the labels
 * through show_labels.
 */
#include "scripts/ui/DialogScript.hpp"

#include "runtime/Node2D.hpp"
#include "scripts/ScriptUtil.hpp"

#include <cmath>

namespace datapack {

using eng::String;

void DialogScript::register_class() {
    eng::HostScriptBuilder<DialogScript>(kPath, "CanvasItem")
        .method("speak", &DialogScript::speak)
        .method("stop", &DialogScript::stop)
        .method("finish", &DialogScript::finish)
        .method("isFinished", &DialogScript::isFinished)
        .method("_physics_process", &DialogScript::physicsProcess)
        .method("getText", &DialogScript::getText)
        .method("getSpeaker", &DialogScript::getSpeaker)
        .method("getShownText", &DialogScript::getShownText)
        .method("getProgress", &DialogScript::getProgress);
}

void DialogScript::speak(const String &text, const String &speaker, double time) {
    text_ = text;
    speaker_ = speaker;
    time_ = time;
    progress_ = 0.0;
    shown_for_ = 0.0;
    if (auto *c = owner_as<eng::CanvasItem>()) c->show();
    show_labels();
}

void DialogScript::stop() {
    // Text and progress are kept; hiding alone halts physicsProcess, so showing the box again
    // resumes where it stood.
    if (auto *c = owner_as<eng::CanvasItem>()) c->hide();
}

void DialogScript::finish() {
    progress_ = length();
    show_labels();
}

bool DialogScript::isFinished() const { return progress_ >= length(); }

void DialogScript::physicsProcess(double delta) {
    auto *c = owner_as<eng::CanvasItem>();
    if (!c || !c->is_visible() || !std::isfinite(delta) || delta <= 0) return;
    if (!isFinished()) {
        // A step of 0.1 s adds 3 letters; the cap makes progress land exactly on the length, which
        // isFinished tests.
        progress_ = std::fmin(double(length()), progress_ + kLettersPerSecond * delta);
        show_labels();
        // The step that types the last letter adds nothing to the stay time.
        return;
    }
    if (time_ <= 0) return;
    shown_for_ += delta;
    if (shown_for_ >= time_) stop();
}

String DialogScript::getText() const { return text_; }
String DialogScript::getSpeaker() const { return speaker_; }
String DialogScript::getShownText() const {
    // Lengths count bytes: a cut inside a letter's UTF-8 sequence moves past the whole letter.
    std::string s = text_.std_str();
    // Progress 2.9 gives a cut of 2. With a two-byte first letter, progress 1.0 cuts at its second
    // byte, so the loop moves the cut to 2.
    size_t cut = size_t(std::floor(progress_));
    while (cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) ++cut;
    return String(s.substr(0, cut));
}
double DialogScript::getProgress() const { return progress_; }

void DialogScript::show_labels() {
    if (eng::Node *l = child_of(owner(), "Speaker")) l->set("text", speaker_);
    if (eng::Node *l = child_of(owner(), "Text")) l->set("text", getShownText());
}

} // namespace datapack
