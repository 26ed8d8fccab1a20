/*
 * Puts a line in the owner's Label child and, given a finite time above 0, counts it down in the
 * physics step until the bubble queues its own removal. A new speakText restarts the count.
 */
#include "scripts/ui/BubbleScript.hpp"

#include "scripts/ScriptUtil.hpp"

#include <cmath>

namespace datapack {

void BubbleScript::register_class() {
    eng::HostScriptBuilder<BubbleScript>(kPath, "Node2D")
        .method("speakText", &BubbleScript::speakText)
        .method("_physics_process", &BubbleScript::physicsProcess)
        .method("getText", &BubbleScript::getText)
        .method("getTimeLeft", &BubbleScript::getTimeLeft);
}

void BubbleScript::speakText(const eng::String &text, double time) {
    text_ = text;
    // A zero, negative, infinite or NaN time keeps the bubble up, with getTimeLeft at 0.
    timed_ = std::isfinite(time) && time > 0;
    left_ = timed_ ? time : 0.0;
    if (eng::Node *label = child_of(owner(), "Label")) label->set("text", text);
}

void BubbleScript::physicsProcess(double delta) {
    if (!timed_ || !std::isfinite(delta)) return;
    left_ -= delta;
    if (left_ > 0) return;
    left_ = 0;
    // Later steps then return early instead of queueing the removal again.
    timed_ = false;
    if (auto *n = owner_as<eng::Node>()) n->queue_free();
}

eng::String BubbleScript::getText() const { return text_; }
double BubbleScript::getTimeLeft() const { return left_; }

} // namespace datapack
