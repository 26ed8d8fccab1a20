// Registers this folder's engine classes (and its frame stage) once.

#include "runtime/Plugin.hpp"
#include "runtime/world/AStar.hpp"
#include "runtime/world/Animation.hpp"
#include "runtime/world/AnimationPlayer.hpp"
#include "runtime/world/Audio.hpp"
#include "runtime/world/Camera2D.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/world/Image.hpp"
#include "runtime/world/Input.hpp"
#include "runtime/world/WorldStage.hpp"

namespace eng {

// Base classes come before the classes derived from them, as with Control and Label or Texture and
// ImageTexture; keep that order when adding one.
void register_world_classes() {
    ClassDB::register_class<CanvasLayer>();
    ClassDB::register_class<Control>();
    ClassDB::register_class<Label>();
    ClassDB::register_class<Sprite>();
    ClassDB::register_class<Polygon2D>();
    ClassDB::register_class<Position2D>();
    ClassDB::register_class<Camera2D>();

    ClassDB::register_class<Animation>();
    ClassDB::register_class<AnimationPlayer>();

    ClassDB::register_class<AudioStream>();
    ClassDB::register_class<AudioStreamPlayer>();
    ClassDB::register_class<AudioStreamPlayer2D>();

    // Serves as the common base of the key and action events, which are registered as ordinary
    // classes.
    ClassDB::register_abstract_class<InputEvent>();
    ClassDB::register_class<InputEventKey>();
    ClassDB::register_class<InputEventAction>();
    ClassDB::register_abstract_class<InputMap>();
    // get() creates the map if this is its first use, and scripts and C++ code then share that one
    // object.
    register_singleton("InputMap", InputMap::get());

    ClassDB::register_class<Image>();
    ClassDB::register_abstract_class<Texture>();
    ClassDB::register_class<ImageTexture>();

    ClassDB::register_class<AStar>();

    // Passes a factory, not a stage: a WorldStage is made when the function is called with a tree,
    // and it belongs to that tree's frames.
    register_frame_stage([](SceneTree *tree) -> FrameStage * { return new WorldStage(tree); });
}

} // namespace eng
