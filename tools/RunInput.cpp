/*
 * Turns a plain text script into holds, each an action with the first and last frame it is down,
 * and answers from them which actions are held or change on a given frame. InputPlan::parse fills
 * holds_ and actions_ afresh; held() tests a frame against them, and held_at and changes_at both
 * ask it. Their result has the form dispatch takes, which sends it to the engine's input as action
 * events. Names are checked in two steps: their spelling while parsing, and their presence in the
 * engine's input map through find_unknown_action.
 */
#include "Runner.hpp"

#include "runtime/world/Input.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace runner {

// Each line is a frame or an inclusive range, then an action: "45-60 jump" holds jump for 16
// frames. Ranges may overlap, as the attacks do inside 1805-2049 move_right. The moves count on
// where the earlier ones left the player, so changing one frame number can upset what follows it.
const char *const kBuiltInInput =
    "# The demo at 60 frames a second (each level fades in for its first half second).\n"
    "# Run right: a jump and a double jump for the coin up high, down by the save area.\n"
    "0-98 move_right\n"
    "45-60 jump\n"
    "68-83 jump\n"
    "# Save the game there.\n"
    "112 use\n"
    "118 accept\n"
    "# Back left over the first coin onto the trap, which hurts the player every 1.25 s. There:\n"
    "# throw two shurikens, swing the sword, buy the long sword from the vendor and swing it, buy\n"
    "# the scimitar and swing it.\n"
    "130-165 move_left\n"
    "190 shuriken\n"
    "240 shuriken\n"
    "266 attack\n"
    "280 use\n"
    "286 accept\n"
    "300 attack\n"
    "318 use\n"
    "324 accept\n"
    "340 attack\n"
    "# Dead, it comes back at the save area: teleport from there to the one at the start, then run\n"
    "# right and jump the trap.\n"
    "445 use\n"
    "451 move_left\n"
    "490-560 move_right\n"
    "512-527 jump\n"
    "# Back onto the trap after each return, until no life is left: the continue menu comes up,\n"
    "# and taking it gives four lives again.\n"
    "600-640 move_left\n"
    "885-925 move_left\n"
    "1185-1225 move_left\n"
    "1485-1525 move_left\n"
    "1795 accept\n"
    "# Right past the ally, striking at the patroller, over the first spikes and thrown into the\n"
    "# lava; back at the save area, right again.\n"
    "1805-2049 move_right\n"
    "1870 attack\n"
    "1890 attack\n"
    "1910 attack\n"
    "1930 attack\n"
    "1950 attack\n"
    "1970 attack\n"
    "1996-2010 jump\n"
    "2111-2404 move_right\n"
    "2180 attack\n"
    "2200 attack\n"
    "2220 attack\n"
    "2240 attack\n"
    "2260 attack\n"
    "# Over the spikes, a jump and a double jump over the lava, and down by the way to the depths.\n"
    "2312-2326 jump\n"
    "2349-2363 jump\n"
    "2371-2386 jump\n"
    "# In the depths: save there, take the coins and the heart, jump the step and stand up to the\n"
    "# boss, striking until it falls; then out on the right, which leads back to the demo level\n"
    "# behind its doors.\n"
    "2438-2461 move_right\n"
    "2468 use\n"
    "2474 accept\n"
    "2483-2743 move_right\n"
    "2658-2673 jump\n"
    "2681-2696 jump\n"
    "2758 attack\n"
    "2778 attack\n"
    "2798 attack\n"
    "2818 attack\n"
    "2838 attack\n"
    "2858 attack\n"
    "2878 attack\n"
    "2898 attack\n"
    "2918 attack\n"
    "2938 attack\n"
    "2950-3050 move_right\n";

const char *const kGameOverInput =
    "# Game mode 2: three lives and no continue. The coin up high and the save as in the demo,\n"
    "# then onto the trap after each return until no life is left: the game-over menu comes up, and\n"
    "# taking it starts the game anew.\n"
    "0-98 move_right\n"
    "45-60 jump\n"
    "68-83 jump\n"
    "112 use\n"
    "118 accept\n"
    "130-165 move_left\n"
    "360-399 move_left\n"
    "585-624 move_left\n"
    "810-849 move_left\n"
    "1045 accept\n";

namespace {

// Takes digits only, so a sign or an empty half, as in "5-", is refused. The limit of 12 digits
// keeps std::stoll from overflowing and throwing. out is written only on success.
bool parse_frame(const std::string &s, int64_t &out) {
    if (s.empty() || s.size() > 12) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stoll(s);
    return true;
}

bool valid_action(const std::string &a) {
    if (a.empty()) return false;
    for (char c : a)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

} // namespace

// On false, the holds of the lines before the bad one stay in the plan, so the result has to be
// checked before the plan is used. error may be null, and period_ is left as it was.
bool InputPlan::parse(const std::string &text, const std::string &name, std::string *error) {
    holds_.clear();
    actions_.clear();
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines count too, so the number in a message matches the line in the text.
    for (int number = 1; std::getline(in, line); ++number) {
        auto fail = [&](const std::string &why) {
            if (error) *error = name + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frames;
        if (!(words >> frames)) continue;
        int64_t from = 0, to = 0;
        // The split is at the first dash: "1-2-3" leaves "2-3" as the end, which parse_frame
        // refuses.
        size_t dash = frames.find('-');
        if (dash == std::string::npos) {
            if (!parse_frame(frames, from)) return fail("'" + frames + "' is not a frame number or a range FROM-TO");
            to = from;
        } else if (!parse_frame(frames.substr(0, dash), from) || !parse_frame(frames.substr(dash + 1), to)) {
            return fail("'" + frames + "' is not a frame number or a range FROM-TO");
        } else if (to < from) {
            return fail("the range " + frames + " ends before it starts");
        }
        std::string action;
        int count = 0;
        while (words >> action) {
            if (!valid_action(action)) return fail("'" + action + "' is not an action name");
            holds_.push_back(Hold{action, from, to, number});
            // Each name is kept once, in order of first use, which is also the order changes are
            // reported in.
            if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) actions_.push_back(action);
            ++count;
        }
        if (count == 0) return fail("frames " + frames + " name no action");
    }
    return true;
}

// The outputs are set only when this returns true, for the first unknown name in the order of the
// text.
bool InputPlan::find_unknown_action(std::string *action, int *line) const {
    eng::InputMap *map = eng::InputMap::get();
    for (const Hold &h : holds_) {
        if (map->has_action(eng::String(h.action))) continue;
        *action = h.action;
        *line = h.line;
        return true;
    }
    return false;
}

// Gives -1 for a plan without holds, and does not take period_ into account.
int64_t InputPlan::last_frame() const {
    int64_t last = -1;
    for (const Hold &h : holds_) last = std::max(last, h.to);
    return last;
}

// With a period of 100, frame 250 is read as frame 50, and a hold that starts at frame 100 or
// later is never reached.
bool InputPlan::held(const std::string &action, int64_t frame) const {
    if (frame < 0) return false;
    if (period_ > 0) frame %= period_;
    for (const Hold &h : holds_)
        if (h.action == action && h.from <= frame && frame <= h.to) return true;
    return false;
}

std::vector<InputPlan::Change> InputPlan::held_at(int64_t frame) const {
    std::vector<Change> out;
    for (const std::string &a : actions_)
        if (held(a, frame)) out.push_back(Change{a, true});
    return out;
}

// A hold from frame 0 counts as a press there, since held() is false for frame -1. Back-to-back
// holds of one action, such as 0-5 and 6-9, give no release between them.
std::vector<InputPlan::Change> InputPlan::changes_at(int64_t frame) const {
    std::vector<Change> out;
    for (const std::string &a : actions_) {
        bool now = held(a, frame), before = held(a, frame - 1);
        if (now != before) out.push_back(Change{a, now});
    }
    return out;
}

void dispatch(const std::vector<InputPlan::Change> &changes) {
    eng::InputSingleton *input = eng::InputSingleton::get();
    for (const InputPlan::Change &c : changes) {
        eng::Ref<eng::InputEventAction> ev(new eng::InputEventAction());
        ev->set_action(eng::String(c.action));
        ev->set_pressed(c.pressed);
        input->parse_input_event(ev.ptr());
    }
}

} // namespace runner
