#include "scripts/ui/MenuScript.hpp"

#include "runtime/Node2D.hpp"
#include "scripts/ScriptUtil.hpp"

namespace datapack {

using eng::String;
using eng::Variant;

void MenuScript::register_class() {
    eng::HostScriptBuilder<MenuScript>(kPath, "CanvasItem")
        .method("setActive", &MenuScript::setActive, {Variant(false)})
        .method("event_input", &MenuScript::event_input)
        .method("isActive", &MenuScript::isActive)
        .method("getFromSaveArea", &MenuScript::getFromSaveArea)
        .method("getLastAction", &MenuScript::getLastAction)
        .method("getEventCount", &MenuScript::getEventCount);
}

String MenuScript::name() const {
    auto *n = owner_as<eng::Node>();
    return n ? n->get_name() : String();
}

void MenuScript::setActive(bool active, bool from_save_area) {
    active_ = active;
    from_save_area_ = from_save_area;
    if (auto *c = owner_as<eng::CanvasItem>()) c->set_visible(active);
}

namespace {
bool pressed(eng::Object *event, const char *action) {
    // An event that is null or lacks the method counts as not pressed.
    return event && event->has_method("is_action_pressed") && bool(event->call("is_action_pressed", action));
}
} // namespace

bool MenuScript::event_input(const Variant &event) {
    if (!active_) return false;
    ++events_;
    eng::Object *ev = eng::to_object(event);
    last_action_ = String();
    if (pressed(ev, "accept")) {
        last_action_ = "accept";
        accept();
    } else if (name() == String("SaveMenu") && (pressed(ev, "move_left") || pressed(ev, "move_right"))) {
        // From a save area the player may teleport to the previous or the next discovered one.
        bool next = pressed(ev, "move_right");
        last_action_ = next ? "next" : "previous";
        eng::Node *loader = root_child(owner(), "loader");
        call_if(loader ? eng::to_object(loader->call("getPlayer")) : nullptr, next ? "teleportNext" : "teleportPrev");
        setActive(false, false);
    } else if (pressed(ev, "cancel")) {
        last_action_ = "cancel";
        // The continue and game-over screens need an answer; the others close.
        if (name() != String("ContMenu") && name() != String("GameOverMenu")) setActive(false, false);
    }
    return true;
}

namespace {
constexpr double kSwordPrice = 1.0;
}

void MenuScript::accept() {
    eng::Node *loader = root_child(owner(), "loader");
    eng::Node *data = root_child(owner(), "data");
    String menu = name();
    if (menu == String("ContMenu")) {
        call_if(loader ? eng::to_object(loader->call("getPlayer")) : nullptr, "onGameContinue");
    } else if (menu == String("SaveMenu")) {
        // The area writes its record (and the player's) into the store, which then goes to disk
        // with the level to come back to; the tracker saves its own store alongside.
        if (loader) {
            call_if(eng::to_object(loader->call("getAreaScript")), "saveData", true);
            call_if(data, "setGameData", "level", loader->call("getCurLevel"));
        }
        call_if(data, "saveGameToDisk");
        call_if(root_child(owner(), "achievements_core"), "onSave");
    } else if (menu == String("VendorMenu")) {
        // The vendor sells the better swords in turn, the long sword first, for one gold each.
        eng::Object *player = loader ? eng::to_object(loader->call("getPlayer")) : nullptr;
        if (player && double(call_if(player, "getGold")) >= kSwordPrice && !bool(call_if(player, "hasScimitar"))) {
            call_if(player, "addGold", -kSwordPrice);
            call_if(player, "onGoldSpent", kSwordPrice);
            call_if(player, bool(call_if(player, "hasLongSword")) ? "addScimitar" : "addLongSword");
        }
    } else if (menu == String("GameOverMenu")) {
        call_if(data, "clear");
        if (loader) loader->call_deferred("loadLevel", eng::Array::make(loader->call("getCurLevel")));
    }
    setActive(false, false);
}

bool MenuScript::isActive() const { return active_; }
bool MenuScript::getFromSaveArea() const { return from_save_area_; }
String MenuScript::getLastAction() const { return last_action_; }
int MenuScript::getEventCount() const { return events_; }

} // namespace datapack
