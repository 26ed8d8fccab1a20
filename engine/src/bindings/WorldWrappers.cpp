// Wrappers of the canvas kinds, animation, audio, input, Performance, images and AStar.

#include "WrapperTable.hpp"

#include <AStar.hpp>
#include <Animation.hpp>
#include <AnimationPlayer.hpp>
#include <AudioStream.hpp>
#include <AudioStreamPlayer.hpp>
#include <AudioStreamPlayer2D.hpp>
#include <Camera2D.hpp>
#include <CanvasLayer.hpp>
#include <Control.hpp>
#include <Godot.hpp>
#include <Image.hpp>
#include <ImageTexture.hpp>
#include <Input.hpp>
#include <InputEvent.hpp>
#include <InputEventAction.hpp>
#include <InputEventKey.hpp>
#include <InputMap.hpp>
#include <Label.hpp>
#include <Performance.hpp>
#include <Polygon2D.hpp>
#include <Position2D.hpp>
#include <Sprite.hpp>
#include <Texture.hpp>

namespace godot {

// Each of these lines defines a static registrar that runs during static initialization and stores
// a factory under the class name exactly as spelled here. wrapper_of later looks up an engine
// object's class name and climbs through its parents until a name matches. Without its line, a
// class would get the wrapper of its nearest registered ancestor, or a plain Object, and
// construct's cast would have no object of the wanted type behind it. Registration touches just
// the table, so api need not be set yet.
GODOT_WRAPPER(CanvasLayer);
GODOT_WRAPPER(Control);
GODOT_WRAPPER(Label);
GODOT_WRAPPER(Sprite);
GODOT_WRAPPER(Polygon2D);
GODOT_WRAPPER(Position2D);
GODOT_WRAPPER(Camera2D);
GODOT_WRAPPER(Animation);
GODOT_WRAPPER(AnimationPlayer);
GODOT_WRAPPER(AudioStream);
GODOT_WRAPPER(AudioStreamPlayer);
GODOT_WRAPPER(AudioStreamPlayer2D);
// InputEvent has a factory but no _new here. The entry lets an event whose own class has no
// wrapper still resolve to InputEvent on the climb through its parents.
GODOT_WRAPPER(InputEvent);
GODOT_WRAPPER(InputEventKey);
GODOT_WRAPPER(InputEventAction);
// The singletons need entries too, since get_singleton passes through wrapper_of and then casts to
// the wrapper type.
GODOT_WRAPPER(InputMap);
GODOT_WRAPPER(Input);
GODOT_WRAPPER(Performance);
GODOT_WRAPPER(Image);
// The order of Texture and ImageTexture does not matter: the lookup starts at the object's own
// class, so an ImageTexture finds its own entry before Texture is tried.
GODOT_WRAPPER(Texture);
GODOT_WRAPPER(ImageTexture);
GODOT_WRAPPER(AStar);

namespace {
// Creates an engine object by class name and returns its C++ wrapper. The result is null when api
// is not set or the engine gives no constructor for the name, so callers of _new must be ready for
// null.
template <class T> T *construct(const char *cls) {
    if (!api) return nullptr;
    godot_class_constructor ctor = api->godot_get_class_constructor(cls);
    // ctor() makes the engine object first; wrapper_of then builds the wrapper from the table and
    // ties it to that object. The wrapper's lifetime follows the binding, so callers must not
    // delete it themselves.
    return ctor ? Object::cast_to<T>(detail::wrapper_of(ctor())) : nullptr;
}
// Unlike construct, this makes no engine object: it fetches an existing one by name. Repeated
// calls give the same wrapper for as long as the engine object keeps its binding.
template <class T> T *singleton(const char *name) {
    return api ? Object::cast_to<T>(detail::wrapper_of(api->godot_global_get_singleton(name))) : nullptr;
}
} // namespace

// ---- canvas kinds ----

CanvasLayer *CanvasLayer::_new() { return construct<CanvasLayer>("CanvasLayer"); }
// GODOT_FORWARD returns the result of ecall as it is, so the return type must be one that the
// result converts to implicitly. Class and method names are strings resolved at run time, so the
// compiler cannot catch a misspelling.
Vector2 CanvasLayer::get_scale() const { GODOT_FORWARD("CanvasLayer", "get_scale"); }
// GODOT_CALL drops whatever the engine method returns. Use GODOT_FORWARD when the caller needs the
// result.
void CanvasLayer::set_scale(const Vector2 &s) { GODOT_CALL("CanvasLayer", "set_scale", s); }
Vector2 CanvasLayer::get_offset() const { GODOT_FORWARD("CanvasLayer", "get_offset"); }
void CanvasLayer::set_offset(const Vector2 &o) { GODOT_CALL("CanvasLayer", "set_offset", o); }
// Integers cross the boundary as int64_t because a Variant stores integers in 64 bits.
int64_t CanvasLayer::get_layer() const { GODOT_FORWARD("CanvasLayer", "get_layer"); }
void CanvasLayer::set_layer(int64_t l) { GODOT_CALL("CanvasLayer", "set_layer", l); }

Control *Control::_new() { return construct<Control>("Control"); }
Vector2 Control::get_position() const { GODOT_FORWARD("Control", "get_position"); }
// Just the position is sent, so any further parameter of the engine method has to be covered by a
// default on the engine side.
void Control::set_position(const Vector2 &p) { GODOT_CALL("Control", "set_position", p); }
Vector2 Control::get_size() const { GODOT_FORWARD("Control", "get_size"); }
void Control::set_size(const Vector2 &s) { GODOT_CALL("Control", "set_size", s); }
Vector2 Control::get_custom_minimum_size() const { GODOT_FORWARD("Control", "get_custom_minimum_size"); }
void Control::set_custom_minimum_size(const Vector2 &s) { GODOT_CALL("Control", "set_custom_minimum_size", s); }
Vector2 Control::get_minimum_size() const { GODOT_FORWARD("Control", "get_minimum_size"); }
// In Godot this is the larger of the control's own minimum and the custom one, taken per axis: an
// own minimum of 40x10 and a custom one of 20x30 give 40x30.
Vector2 Control::get_combined_minimum_size() const { GODOT_FORWARD("Control", "get_combined_minimum_size"); }

Label *Label::_new() { return construct<Label>("Label"); }
String Label::get_text() const { GODOT_FORWARD("Label", "get_text"); }
void Label::set_text(const String &t) { GODOT_CALL("Label", "set_text", t); }

Sprite *Sprite::_new() { return construct<Sprite>("Sprite"); }
// Written out instead of using GODOT_FORWARD because the Ref is constructed explicitly from the
// call result. The other getters that return a Ref follow the same pattern.
Ref<Texture> Sprite::get_texture() const {
    GODOT_BIND("Sprite", "get_texture");
    return Ref<Texture>(detail::ecall(mb, _owner));
}
void Sprite::set_texture(const Ref<Texture> &t) { GODOT_CALL("Sprite", "set_texture", t); }
bool Sprite::is_region() const { GODOT_FORWARD("Sprite", "is_region"); }
void Sprite::set_region(bool e) { GODOT_CALL("Sprite", "set_region", e); }
// In Godot the rectangle takes effect while the region flag is on, so cutting a part out of a
// texture needs both set_region(true) and set_region_rect.
Rect2 Sprite::get_region_rect() const { GODOT_FORWARD("Sprite", "get_region_rect"); }
void Sprite::set_region_rect(const Rect2 &r) { GODOT_CALL("Sprite", "set_region_rect", r); }
int64_t Sprite::get_frame() const { GODOT_FORWARD("Sprite", "get_frame"); }
// In Godot frames count left to right, then down. With 4 hframes and 2 vframes the valid range is
// 0 to 7, and frame 5 is column 1 of row 1. Set hframes and vframes first, because the index is
// checked against their product.
void Sprite::set_frame(int64_t f) { GODOT_CALL("Sprite", "set_frame", f); }
int64_t Sprite::get_hframes() const { GODOT_FORWARD("Sprite", "get_hframes"); }
void Sprite::set_hframes(int64_t n) { GODOT_CALL("Sprite", "set_hframes", n); }
int64_t Sprite::get_vframes() const { GODOT_FORWARD("Sprite", "get_vframes"); }
void Sprite::set_vframes(int64_t n) { GODOT_CALL("Sprite", "set_vframes", n); }
// The getter and setter names do not mirror each other (is_flipped_h, set_flip_h). The strings
// follow the engine's names, so neither can be derived from the other.
bool Sprite::is_flipped_h() const { GODOT_FORWARD("Sprite", "is_flipped_h"); }
void Sprite::set_flip_h(bool f) { GODOT_CALL("Sprite", "set_flip_h", f); }

Polygon2D *Polygon2D::_new() { return construct<Polygon2D>("Polygon2D"); }
// The array comes back by value, so edits to it reach the node through set_polygon.
PoolVector2Array Polygon2D::get_polygon() const { GODOT_FORWARD("Polygon2D", "get_polygon"); }
void Polygon2D::set_polygon(const PoolVector2Array &p) { GODOT_CALL("Polygon2D", "set_polygon", p); }
Color Polygon2D::get_color() const { GODOT_FORWARD("Polygon2D", "get_color"); }
void Polygon2D::set_color(const Color &c) { GODOT_CALL("Polygon2D", "set_color", c); }

Position2D *Position2D::_new() { return construct<Position2D>("Position2D"); }

Camera2D *Camera2D::_new() { return construct<Camera2D>("Camera2D"); }
// With no extra arguments, ##__VA_ARGS__ in the macro also removes the comma before it, and the
// call becomes ecall(mb, _owner). This relies on a common compiler extension.
void Camera2D::make_current() { GODOT_CALL("Camera2D", "make_current"); }
bool Camera2D::is_current() const { GODOT_FORWARD("Camera2D", "is_current"); }
void Camera2D::align() { GODOT_CALL("Camera2D", "align"); }
Vector2 Camera2D::get_offset() const { GODOT_FORWARD("Camera2D", "get_offset"); }
void Camera2D::set_offset(const Vector2 &o) { GODOT_CALL("Camera2D", "set_offset", o); }
Vector2 Camera2D::get_zoom() const { GODOT_FORWARD("Camera2D", "get_zoom"); }
void Camera2D::set_zoom(const Vector2 &z) { GODOT_CALL("Camera2D", "set_zoom", z); }
// The first argument selects a side in Godot's margin order: 0 left, 1 top, 2 right, 3 bottom. It
// is passed on without a range check.
int64_t Camera2D::get_limit(int64_t m) const { GODOT_FORWARD("Camera2D", "get_limit", m); }
void Camera2D::set_limit(int64_t m, int64_t l) { GODOT_CALL("Camera2D", "set_limit", m, l); }
bool Camera2D::is_h_drag_enabled() const { GODOT_FORWARD("Camera2D", "is_h_drag_enabled"); }
void Camera2D::set_h_drag_enabled(bool e) { GODOT_CALL("Camera2D", "set_h_drag_enabled", e); }
bool Camera2D::is_v_drag_enabled() const { GODOT_FORWARD("Camera2D", "is_v_drag_enabled"); }
void Camera2D::set_v_drag_enabled(bool e) { GODOT_CALL("Camera2D", "set_v_drag_enabled", e); }
// Uses the same side index as get_limit, but in Godot the value is a fraction from 0 to 1, whereas
// a limit is in pixels.
real_t Camera2D::get_drag_margin(int64_t m) const { GODOT_FORWARD("Camera2D", "get_drag_margin", m); }
void Camera2D::set_drag_margin(int64_t m, real_t v) { GODOT_CALL("Camera2D", "set_drag_margin", m, v); }

// ---- animation ----

Animation *Animation::_new() { return construct<Animation>("Animation"); }
real_t Animation::get_length() const { GODOT_FORWARD("Animation", "get_length"); }
void Animation::set_length(real_t l) { GODOT_CALL("Animation", "set_length", l); }
bool Animation::has_loop() const { GODOT_FORWARD("Animation", "has_loop"); }
void Animation::set_loop(bool e) { GODOT_CALL("Animation", "set_loop", e); }
// Returns the index of the new track, which the track_ methods take as t. In Godot an at of -1
// appends, while inserting in the middle shifts later tracks, so indexes saved earlier must be
// looked up again.
int64_t Animation::add_track(int64_t type, int64_t at) { GODOT_FORWARD("Animation", "add_track", type, at); }
int64_t Animation::get_track_count() const { GODOT_FORWARD("Animation", "get_track_count"); }
NodePath Animation::track_get_path(int64_t t) const { GODOT_FORWARD("Animation", "track_get_path", t); }
void Animation::track_set_path(int64_t t, const NodePath &p) { GODOT_CALL("Animation", "track_set_path", t, p); }
// In Godot a path with no track gives -1, so test the result before using it as a track index.
int64_t Animation::find_track(const NodePath &p) const { GODOT_FORWARD("Animation", "find_track", p); }
// Godot keeps keys sorted by time. With keys at 0.0 and 1.0, inserting one at 0.5 gives it index 1
// and moves the last key to index 2, so saved key indexes can go stale.
int64_t Animation::track_insert_key(int64_t t, real_t time, const Variant &key, real_t transition) {
    GODOT_FORWARD("Animation", "track_insert_key", t, time, key, transition);
}
int64_t Animation::track_get_key_count(int64_t t) const { GODOT_FORWARD("Animation", "track_get_key_count", t); }
// The value stays a Variant because its type depends on what the track animates; the caller
// converts it.
Variant Animation::track_get_key_value(int64_t t, int64_t k) const {
    GODOT_FORWARD("Animation", "track_get_key_value", t, k);
}
void Animation::track_set_key_value(int64_t t, int64_t k, const Variant &v) {
    GODOT_CALL("Animation", "track_set_key_value", t, k, v);
}
real_t Animation::track_get_key_time(int64_t t, int64_t k) const { GODOT_FORWARD("Animation", "track_get_key_time", t, k); }
// With keys at 0.0 and 1.0, Godot answers a search at 0.5 with key 0, the last one at or before
// that time, when exact is false, and with -1 when exact is true.
int64_t Animation::track_find_key(int64_t t, real_t time, bool exact) const {
    GODOT_FORWARD("Animation", "track_find_key", t, time, exact);
}

AnimationPlayer *AnimationPlayer::_new() { return construct<AnimationPlayer>("AnimationPlayer"); }
// Godot reports an error code here, with 0 for success. It is handed back as a plain integer,
// whereas Image::save_png converts its code to Error.
int64_t AnimationPlayer::add_animation(const String &n, const Ref<Animation> &a) {
    GODOT_FORWARD("AnimationPlayer", "add_animation", n, a);
}
bool AnimationPlayer::has_animation(const String &n) const { GODOT_FORWARD("AnimationPlayer", "has_animation", n); }
Ref<Animation> AnimationPlayer::get_animation(const String &n) const {
    GODOT_BIND("AnimationPlayer", "get_animation");
    return Ref<Animation>(detail::ecall(mb, _owner, n));
}
// All four arguments are sent on each call, so the engine method's own defaults never apply.
void AnimationPlayer::play(const String &n, real_t blend, real_t speed, bool from_end) {
    GODOT_CALL("AnimationPlayer", "play", n, blend, speed, from_end);
}
// In Godot, passing false keeps the playback position so that a later play can resume from it;
// passing true returns to the start.
void AnimationPlayer::stop(bool reset) { GODOT_CALL("AnimationPlayer", "stop", reset); }
bool AnimationPlayer::is_playing() const { GODOT_FORWARD("AnimationPlayer", "is_playing"); }
// In Godot this is empty once playback stops, while get_assigned_animation still names the last
// animation chosen.
String AnimationPlayer::get_current_animation() const { GODOT_FORWARD("AnimationPlayer", "get_current_animation"); }
String AnimationPlayer::get_assigned_animation() const { GODOT_FORWARD("AnimationPlayer", "get_assigned_animation"); }
real_t AnimationPlayer::get_current_animation_position() const {
    GODOT_FORWARD("AnimationPlayer", "get_current_animation_position");
}
real_t AnimationPlayer::get_current_animation_length() const {
    GODOT_FORWARD("AnimationPlayer", "get_current_animation_length");
}
real_t AnimationPlayer::get_speed_scale() const { GODOT_FORWARD("AnimationPlayer", "get_speed_scale"); }
void AnimationPlayer::set_speed_scale(real_t s) { GODOT_CALL("AnimationPlayer", "set_speed_scale", s); }
String AnimationPlayer::get_autoplay() const { GODOT_FORWARD("AnimationPlayer", "get_autoplay"); }
void AnimationPlayer::set_autoplay(const String &n) { GODOT_CALL("AnimationPlayer", "set_autoplay", n); }
// In Godot, track paths are resolved from this root node, so changing it makes the same animations
// act on other nodes.
NodePath AnimationPlayer::get_root() const { GODOT_FORWARD("AnimationPlayer", "get_root"); }
void AnimationPlayer::set_root(const NodePath &p) { GODOT_CALL("AnimationPlayer", "set_root", p); }

// ---- audio ----

AudioStreamPlayer *AudioStreamPlayer::_new() { return construct<AudioStreamPlayer>("AudioStreamPlayer"); }
void AudioStreamPlayer::play(real_t from) { GODOT_CALL("AudioStreamPlayer", "play", from); }
void AudioStreamPlayer::stop() { GODOT_CALL("AudioStreamPlayer", "stop"); }
bool AudioStreamPlayer::is_playing() const { GODOT_FORWARD("AudioStreamPlayer", "is_playing"); }
Ref<AudioStream> AudioStreamPlayer::get_stream() const {
    GODOT_BIND("AudioStreamPlayer", "get_stream");
    return Ref<AudioStream>(detail::ecall(mb, _owner));
}
void AudioStreamPlayer::set_stream(const Ref<AudioStream> &s) { GODOT_CALL("AudioStreamPlayer", "set_stream", s); }
// Decibels, not a linear gain: 0 leaves the sound unchanged and -6 gives about half the amplitude,
// since 10^(-6/20) is about 0.5. A linear slider value must be converted first.
real_t AudioStreamPlayer::get_volume_db() const { GODOT_FORWARD("AudioStreamPlayer", "get_volume_db"); }
void AudioStreamPlayer::set_volume_db(real_t v) { GODOT_CALL("AudioStreamPlayer", "set_volume_db", v); }

// Godot does not derive this class from AudioStreamPlayer, so the shared method names are bound
// again under this class name.
AudioStreamPlayer2D *AudioStreamPlayer2D::_new() { return construct<AudioStreamPlayer2D>("AudioStreamPlayer2D"); }
void AudioStreamPlayer2D::play(real_t from) { GODOT_CALL("AudioStreamPlayer2D", "play", from); }
void AudioStreamPlayer2D::stop() { GODOT_CALL("AudioStreamPlayer2D", "stop"); }
bool AudioStreamPlayer2D::is_playing() const { GODOT_FORWARD("AudioStreamPlayer2D", "is_playing"); }
Ref<AudioStream> AudioStreamPlayer2D::get_stream() const {
    GODOT_BIND("AudioStreamPlayer2D", "get_stream");
    return Ref<AudioStream>(detail::ecall(mb, _owner));
}
void AudioStreamPlayer2D::set_stream(const Ref<AudioStream> &s) { GODOT_CALL("AudioStreamPlayer2D", "set_stream", s); }
real_t AudioStreamPlayer2D::get_volume_db() const { GODOT_FORWARD("AudioStreamPlayer2D", "get_volume_db"); }
void AudioStreamPlayer2D::set_volume_db(real_t v) { GODOT_CALL("AudioStreamPlayer2D", "set_volume_db", v); }
real_t AudioStreamPlayer2D::get_attenuation() const { GODOT_FORWARD("AudioStreamPlayer2D", "get_attenuation"); }
void AudioStreamPlayer2D::set_attenuation(real_t a) { GODOT_CALL("AudioStreamPlayer2D", "set_attenuation", a); }
// In Godot this is measured in pixels from the listener, and the sound is not heard beyond it.
real_t AudioStreamPlayer2D::get_max_distance() const { GODOT_FORWARD("AudioStreamPlayer2D", "get_max_distance"); }
void AudioStreamPlayer2D::set_max_distance(real_t d) { GODOT_CALL("AudioStreamPlayer2D", "set_max_distance", d); }

// ---- input ----

bool InputEvent::is_pressed() const { GODOT_FORWARD("InputEvent", "is_pressed"); }
bool InputEvent::is_echo() const { GODOT_FORWARD("InputEvent", "is_echo"); }
// In Godot this matches the action whether the event is a press or a release; the two methods
// below also check which of them it is.
bool InputEvent::is_action(const String &a) const { GODOT_FORWARD("InputEvent", "is_action", a); }
bool InputEvent::is_action_pressed(const String &a) const { GODOT_FORWARD("InputEvent", "is_action_pressed", a); }
bool InputEvent::is_action_released(const String &a) const { GODOT_FORWARD("InputEvent", "is_action_released", a); }

// To simulate a key, create the event, set its scancode and pressed state, then hand it to
// Input::parse_input_event. The pressed state is read back through InputEvent::is_pressed, which
// is bound under the parent class.
InputEventKey *InputEventKey::_new() { return construct<InputEventKey>("InputEventKey"); }
int64_t InputEventKey::get_scancode() const { GODOT_FORWARD("InputEventKey", "get_scancode"); }
void InputEventKey::set_scancode(int64_t c) { GODOT_CALL("InputEventKey", "set_scancode", c); }
void InputEventKey::set_pressed(bool p) { GODOT_CALL("InputEventKey", "set_pressed", p); }
void InputEventKey::set_echo(bool e) { GODOT_CALL("InputEventKey", "set_echo", e); }

// Names an action directly, so set_action takes the place of a scancode; the event is sent in the
// same way as a key event.
InputEventAction *InputEventAction::_new() { return construct<InputEventAction>("InputEventAction"); }
String InputEventAction::get_action() const { GODOT_FORWARD("InputEventAction", "get_action"); }
void InputEventAction::set_action(const String &a) { GODOT_CALL("InputEventAction", "set_action", a); }
void InputEventAction::set_pressed(bool p) { GODOT_CALL("InputEventAction", "set_pressed", p); }

InputMap *InputMap::get_singleton() { return singleton<InputMap>("InputMap"); }
// In Godot an action must exist before events can be attached to it, so call this before
// action_add_event.
void InputMap::add_action(const String &a, real_t deadzone) { GODOT_CALL("InputMap", "add_action", a, deadzone); }
void InputMap::erase_action(const String &a) { GODOT_CALL("InputMap", "erase_action", a); }
bool InputMap::has_action(const String &a) const { GODOT_FORWARD("InputMap", "has_action", a); }
Array InputMap::get_actions() const { GODOT_FORWARD("InputMap", "get_actions"); }
void InputMap::action_add_event(const String &a, const Ref<InputEvent> &e) { GODOT_CALL("InputMap", "action_add_event", a, e); }
void InputMap::action_erase_event(const String &a, const Ref<InputEvent> &e) {
    GODOT_CALL("InputMap", "action_erase_event", a, e);
}
bool InputMap::action_has_event(const String &a, const Ref<InputEvent> &e) {
    GODOT_FORWARD("InputMap", "action_has_event", a, e);
}
Array InputMap::get_action_list(const String &a) { GODOT_FORWARD("InputMap", "get_action_list", a); }
// The event comes first and the action second, the reverse of action_has_event.
bool InputMap::event_is_action(const Ref<InputEvent> &e, const String &a) const {
    GODOT_FORWARD("InputMap", "event_is_action", e, a);
}

Input *Input::get_singleton() { return singleton<Input>("Input"); }
// In Godot this holds for as long as the action is down, while the two just_ queries hold for the
// single frame in which the state changed.
bool Input::is_action_pressed(const String &a) const { GODOT_FORWARD("Input", "is_action_pressed", a); }
bool Input::is_action_just_pressed(const String &a) const { GODOT_FORWARD("Input", "is_action_just_pressed", a); }
bool Input::is_action_just_released(const String &a) const { GODOT_FORWARD("Input", "is_action_just_released", a); }
// In Godot this changes the action state without sending an event to nodes. Use parse_input_event
// when input handlers must see it too.
void Input::action_press(const String &a) { GODOT_CALL("Input", "action_press", a); }
void Input::action_release(const String &a) { GODOT_CALL("Input", "action_release", a); }
void Input::parse_input_event(const Ref<InputEvent> &e) { GODOT_CALL("Input", "parse_input_event", e); }

// ---- Performance ----

Performance *Performance::get_singleton() { return singleton<Performance>("Performance"); }
// The result is a real number even for monitors that count things, so convert it before using it
// as an integer.
real_t Performance::get_monitor(int64_t m) const { GODOT_FORWARD("Performance", "get_monitor", m); }

// ---- images ----

Image *Image::_new() { return construct<Image>("Image"); }
// Sets size and format on this existing image, so a new image needs this call before its pixels
// can be used. In Godot the former pixels are discarded.
void Image::create(int64_t w, int64_t h, bool mipmaps, int64_t format) { GODOT_CALL("Image", "create", w, h, mipmaps, format); }
void Image::fill(const Color &c) { GODOT_CALL("Image", "fill", c); }
// Godot requires the image to be locked around get_pixel and set_pixel. Lock once around a whole
// loop, then unlock.
void Image::lock() { GODOT_CALL("Image", "lock"); }
void Image::unlock() { GODOT_CALL("Image", "unlock"); }
void Image::set_pixel(int64_t x, int64_t y, const Color &c) { GODOT_CALL("Image", "set_pixel", x, y, c); }
Color Image::get_pixel(int64_t x, int64_t y) const { GODOT_FORWARD("Image", "get_pixel", x, y); }
int64_t Image::get_width() const { GODOT_FORWARD("Image", "get_width"); }
int64_t Image::get_height() const { GODOT_FORWARD("Image", "get_height"); }
Error Image::save_png(const String &path) const {
    GODOT_BIND("Image", "save_png");
    // Error is an enum, so the result is first converted to int64_t and then cast to Error.
    return Error(int64_t(detail::ecall(mb, _owner, path)));
}

// Bound under Texture, so the same three methods also serve an ImageTexture through its base
// class.
int64_t Texture::get_width() const { GODOT_FORWARD("Texture", "get_width"); }
int64_t Texture::get_height() const { GODOT_FORWARD("Texture", "get_height"); }
Vector2 Texture::get_size() const { GODOT_FORWARD("Texture", "get_size"); }

ImageTexture *ImageTexture::_new() { return construct<ImageTexture>("ImageTexture"); }
// Gives the texture its size and format. In Godot, set_data then replaces the pixels and expects
// an image that matches both, so this call comes first.
void ImageTexture::create_from_image(const Ref<Image> &i, int64_t flags) {
    GODOT_CALL("ImageTexture", "create_from_image", i, flags);
}
void ImageTexture::set_data(const Ref<Image> &i) { GODOT_CALL("ImageTexture", "set_data", i); }
Ref<Image> ImageTexture::get_data() const {
    GODOT_BIND("ImageTexture", "get_data");
    return Ref<Image>(detail::ecall(mb, _owner));
}
int64_t ImageTexture::get_upload_count() const { GODOT_FORWARD("ImageTexture", "get_upload_count"); }

// ---- AStar ----

AStar *AStar::_new() { return construct<AStar>("AStar"); }
// In Godot the id is not reserved: two calls with no add_point between them return the same
// number.
int64_t AStar::get_available_point_id() const { GODOT_FORWARD("AStar", "get_available_point_id"); }
// In Godot, adding an id that already exists moves that point and changes its weight instead of
// making a second one.
void AStar::add_point(int64_t id, const Vector3 &p, real_t w) { GODOT_CALL("AStar", "add_point", id, p, w); }
bool AStar::has_point(int64_t id) const { GODOT_FORWARD("AStar", "has_point", id); }
void AStar::remove_point(int64_t id) { GODOT_CALL("AStar", "remove_point", id); }
Vector3 AStar::get_point_position(int64_t id) const { GODOT_FORWARD("AStar", "get_point_position", id); }
// With bidi false, the link can be travelled from a to b but not back. Both points must have been
// added before.
void AStar::connect_points(int64_t a, int64_t b, bool bidi) { GODOT_CALL("AStar", "connect_points", a, b, bidi); }
void AStar::disconnect_points(int64_t a, int64_t b) { GODOT_CALL("AStar", "disconnect_points", a, b); }
bool AStar::are_points_connected(int64_t a, int64_t b) const { GODOT_FORWARD("AStar", "are_points_connected", a, b); }
// In Godot an empty graph gives -1, so check the result before using it as an id.
int64_t AStar::get_closest_point(const Vector3 &p) const { GODOT_FORWARD("AStar", "get_closest_point", p); }
void AStar::clear() { GODOT_CALL("AStar", "clear"); }
// The path includes both ends: with links 1-2 and 2-3, going from 1 to 3 gives 1, 2, 3. In Godot
// it is empty when no route exists.
PoolIntArray AStar::get_id_path(int64_t a, int64_t b) { GODOT_FORWARD("AStar", "get_id_path", a, b); }
// Follows the same route as get_id_path but yields positions in place of ids.
Array AStar::get_point_path(int64_t a, int64_t b) { GODOT_FORWARD("AStar", "get_point_path", a, b); }

} // namespace godot
