// The world wrappers the library compiles against: every call must reach its engine method (a
// wrong name or argument count shows up as an engine error and a neutral answer).

#include "GameFixture.hpp"

#include "runtime/world/Input.hpp"

#include <AStar.hpp>
#include <Animation.hpp>
#include <AnimationPlayer.hpp>
#include <AudioStreamPlayer.hpp>
#include <AudioStreamPlayer2D.hpp>
#include <Camera2D.hpp>
#include <CanvasLayer.hpp>
#include <Control.hpp>
#include <Image.hpp>
#include <ImageTexture.hpp>
#include <Input.hpp>
#include <InputEventAction.hpp>
#include <InputEventKey.hpp>
#include <InputMap.hpp>
#include <Label.hpp>
#include <Performance.hpp>
#include <Polygon2D.hpp>
#include <Position2D.hpp>
#include <Sprite.hpp>

using namespace testing_support;

namespace {

// Crosses from the engine's own object to the library's wrapper: the pointer travels as a Variant,
// and cast_to gives null when the object is not a T.
template <class T> T *wrapper(eng::Object *o) {
    return godot::Object::cast_to<T>(godot::Object::___get_from_variant(eng::from_object(o)));
}

class WorldWrappersTest : public GameTest {
protected:
    // The scene root seen through the library, so the tests can add wrapped nodes to the tree the
    // engine runs.
    godot::Node *top() { return wrapper<godot::Node>(root()); }
};

TEST_F(WorldWrappersTest, CanvasKindsAndCamera) {
    auto *layer = godot::CanvasLayer::_new();
    layer->set_scale(Vector2(2, 2));
    layer->set_layer(3);
    top()->add_child(layer);
    auto *label = godot::Label::_new();
    label->set_text("abc");
    layer->add_child(label);
    // Runs the deferred calls before the label's size is read.
    tree->flush_deferred();
    EXPECT_EQ(label->get_text(), String("abc"));
    // Three characters come to 24 wide, 8 for each.
    EXPECT_EQ(label->get_size(), Vector2(24, 14));
    EXPECT_EQ(label->get_combined_minimum_size(), Vector2(24, 14));
    auto *bar = godot::Control::_new();
    top()->add_child(bar);
    bar->set_custom_minimum_size(Vector2(0, 3));
    bar->set_size(Vector2(5, 1));
    bar->set_position(Vector2(1, 2));
    // set_size cannot go below the minimum, axis by axis: asked for (5, 1) with a minimum of (0,
    // 3), the bar becomes (5, 3).
    EXPECT_EQ(bar->get_size(), Vector2(5, 3));
    EXPECT_EQ(bar->get_position(), Vector2(1, 2));
    EXPECT_EQ(layer->get_scale(), Vector2(2, 2));
    EXPECT_EQ(layer->get_layer(), 3);

    auto *poly = godot::Polygon2D::_new();
    top()->add_child(poly);
    godot::PoolVector2Array pts;
    pts.append(Vector2(1, 1));
    poly->set_polygon(pts);
    poly->set_color(Color(1, 0, 0, 1));
    EXPECT_EQ(poly->get_polygon().size(), 1);
    EXPECT_EQ(poly->get_color(), Color(1, 0, 0, 1));
    auto *mark = godot::Position2D::_new();
    mark->set_position(Vector2(4, 4));
    top()->add_child(mark);
    EXPECT_EQ(mark->get_global_position(), Vector2(4, 4));

    auto *cam = godot::Camera2D::_new();
    top()->add_child(cam);
    cam->make_current();
    cam->set_limit(godot::Camera2D::MARGIN_RIGHT, 640);
    cam->set_drag_margin(godot::Camera2D::MARGIN_LEFT, 0.1f);
    cam->set_h_drag_enabled(false);
    cam->set_v_drag_enabled(false);
    cam->set_offset(Vector2(1, 1));
    cam->set_zoom(Vector2(2, 2));
    // Nothing below reads align() back; a failed call would show only in the error log checked at
    // the end.
    cam->align();
    EXPECT_TRUE(cam->is_current());
    EXPECT_EQ(cam->get_limit(godot::Camera2D::MARGIN_RIGHT), 640);
    EXPECT_FLOAT_EQ(cam->get_drag_margin(godot::Camera2D::MARGIN_LEFT), 0.1f);
    EXPECT_FALSE(cam->is_h_drag_enabled() || cam->is_v_drag_enabled());
    EXPECT_EQ(cam->get_offset(), Vector2(1, 1));
    EXPECT_EQ(cam->get_zoom(), Vector2(2, 2));
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
}

TEST_F(WorldWrappersTest, ImagesTexturesAndSprites) {
    godot::Ref<godot::Image> img = godot::Image::_new();
    img->create(2, 2, false, godot::Image::FORMAT_RGBA8);
    img->fill(Color(0, 1, 0, 1));
    // Pixels can be read and written only between lock() and unlock().
    img->lock();
    img->set_pixel(1, 1, Color(1, 0, 0, 1));
    EXPECT_EQ(img->get_pixel(1, 1), Color(1, 0, 0, 1));
    img->unlock();
    EXPECT_EQ(img->get_width(), 2);
    EXPECT_EQ(img->get_height(), 2);
    godot::Ref<godot::ImageTexture> tex = godot::ImageTexture::_new();
    tex->create_from_image(img);
    tex->set_data(img);
    // create_from_image and set_data count as one upload each.
    EXPECT_EQ(tex->get_upload_count(), 2);
    auto *sprite = godot::Sprite::_new();
    sprite->set_texture(tex);
    sprite->set_region(true);
    sprite->set_region_rect(Rect2(0, 0, 1, 1));
    sprite->set_hframes(2);
    // The frame index has to fit the grid, so hframes is set first: 2 × 1 frames allow 0 and 1.
    sprite->set_frame(1);
    sprite->set_flip_h(true);
    top()->add_child(sprite);
    godot::Ref<godot::Texture> seen = sprite->get_texture();
    // The texture keeps its full 2 × 2 size although the sprite shows a 1 × 1 region.
    EXPECT_EQ(seen->get_size(), Vector2(2, 2));
    EXPECT_EQ(seen->get_width(), 2);
    godot::Ref<godot::Image> back = tex->get_data();
    // The image read back from the texture needs its own lock; img was unlocked above.
    back->lock();
    EXPECT_EQ(back->get_pixel(0, 0), Color(0, 1, 0, 1));
    EXPECT_TRUE(sprite->is_region());
    EXPECT_EQ(sprite->get_region_rect(), Rect2(0, 0, 1, 1));
    EXPECT_EQ(sprite->get_frame(), 1);
    EXPECT_EQ(sprite->get_hframes(), 2);
    EXPECT_EQ(sprite->get_vframes(), 1);
    EXPECT_TRUE(sprite->is_flipped_h());
    // This save must fail and leave a log line, which the next check looks for.
    EXPECT_NE(img->save_png("res://nope.png"), godot::OK);
    EXPECT_TRUE(eng::Log::contains("read-only"));
}

TEST_F(WorldWrappersTest, AnimationAndAudio) {
    auto *holder = godot::Node2D::_new();
    auto *player = godot::AnimationPlayer::_new();
    godot::Ref<godot::Animation> anim = godot::Animation::_new();
    anim->set_length(0.5f);
    anim->set_loop(false);
    int64_t t = anim->add_track(godot::Animation::TYPE_VALUE);
    // The track path is relative to the player's root node, set to its parent further down, so it
    // moves holder's position.
    anim->track_set_path(t, NodePath(".:position"));
    anim->track_insert_key(t, 0, Vector2(0, 0));
    anim->track_insert_key(t, 0.5f, Vector2(10, 0));
    // Replaces the end value (10, 0); the position checked halfway through depends on it.
    anim->track_set_key_value(t, 1, Vector2(20, 0));
    EXPECT_EQ(anim->find_track(NodePath(".:position")), t);
    // An inexact lookup gives the last key at or before the time: 0.25 lies between the keys at 0
    // and 0.5, so key 0.
    EXPECT_EQ(anim->track_find_key(t, 0.25f), 0);
    EXPECT_EQ(anim->get_track_count(), 1);
    EXPECT_EQ(anim->track_get_key_count(t), 2);
    EXPECT_EQ(anim->track_get_key_value(t, 1), Variant(Vector2(20, 0)));
    EXPECT_FLOAT_EQ(anim->track_get_key_time(t, 1), 0.5f);
    EXPECT_EQ(anim->track_get_path(t), NodePath(".:position"));
    EXPECT_TRUE(!anim->has_loop());
    EXPECT_EQ(player->add_animation("Go", anim), godot::OK);
    player->set_speed_scale(2);
    player->set_autoplay("");
    player->set_root(NodePath(".."));
    holder->add_child(player);
    top()->add_child(holder);
    player->play("Go");
    EXPECT_TRUE(player->has_animation("Go"));
    EXPECT_EQ(player->get_animation("Go"), anim);
    EXPECT_EQ(player->get_current_animation(), String("Go"));
    // At speed scale 2, an eighth of a second moves the animation 0.25 s, half of its 0.5 s. The
    // position is then halfway from (0, 0) to (20, 0), which is (10, 0).
    tree->iteration(1.0 / 8);
    EXPECT_FLOAT_EQ(player->get_current_animation_position(), 0.25f);
    EXPECT_FLOAT_EQ(player->get_current_animation_length(), 0.5f);
    EXPECT_EQ(holder->get_position(), Vector2(10, 0));
    // The second step reaches the end at 0.5 s; with looping off, playback stops there, while the
    // assigned name stays.
    tree->iteration(1.0 / 8);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(player->get_assigned_animation(), String("Go"));
    EXPECT_FLOAT_EQ(player->get_speed_scale(), 2.0f);
    EXPECT_EQ(player->get_autoplay(), String(""));
    EXPECT_EQ(player->get_root(), NodePath(".."));
    player->stop();

    auto *music = godot::AudioStreamPlayer::_new();
    auto *sfx = godot::AudioStreamPlayer2D::_new();
    top()->add_child(music);
    holder->add_child(sfx);
    music->set_volume_db(-6);
    // No stream is ever set, yet play() must turn is_playing on.
    music->play();
    sfx->set_attenuation(2);
    sfx->set_max_distance(300);
    sfx->play(0.5f);
    EXPECT_TRUE(music->is_playing() && sfx->is_playing());
    EXPECT_FLOAT_EQ(music->get_volume_db(), -6);
    EXPECT_FLOAT_EQ(sfx->get_attenuation(), 2);
    EXPECT_FLOAT_EQ(sfx->get_max_distance(), 300);
    EXPECT_TRUE(music->get_stream().is_null());
    sfx->stop();
    EXPECT_FALSE(sfx->is_playing());
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
}

TEST_F(WorldWrappersTest, InputPerformanceAndAStar) {
    godot::InputMap *map = godot::InputMap::get_singleton();
    godot::Input *input = godot::Input::get_singleton();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(input, nullptr);
    // The input map and input state are shared singletons: clearing them here makes the final
    // count of zero actions hold, and clearing them again at the end leaves nothing for later
    // tests.
    eng::InputMap::get()->clear();
    eng::InputSingleton::get()->reset();
    map->add_action("use");
    godot::Ref<godot::InputEventKey> e = godot::InputEventKey::_new();
    e->set_scancode(69);
    map->action_add_event("use", e);
    EXPECT_TRUE(map->has_action("use"));
    EXPECT_EQ(map->get_action_list("use").size(), 1);
    EXPECT_TRUE(map->action_has_event("use", e));
    // A separate event object: it matches the action by its scancode, not by being the one that
    // was added.
    godot::Ref<godot::InputEventKey> press = godot::InputEventKey::_new();
    press->set_scancode(69);
    press->set_pressed(true);
    EXPECT_TRUE(map->event_is_action(press, "use"));
    EXPECT_TRUE(press->is_action_pressed("use"));
    input->parse_input_event(press);
    EXPECT_TRUE(input->is_action_pressed("use"));
    EXPECT_TRUE(input->is_action_just_pressed("use"));
    // Echo is set only after the event was parsed. A held key's repeat no longer counts as a press
    // of the action.
    press->set_echo(true);
    EXPECT_TRUE(press->is_echo());
    EXPECT_FALSE(press->is_action_pressed("use"));
    godot::Ref<godot::InputEventAction> act = godot::InputEventAction::_new();
    act->set_action("use");
    EXPECT_EQ(act->get_action(), String("use"));
    // pressed was never set on this event, so it counts as a release, and parsing it lets go of
    // the action that the key pressed.
    EXPECT_TRUE(act->is_action_released("use"));
    input->parse_input_event(act);
    EXPECT_FALSE(input->is_action_pressed("use"));
    EXPECT_TRUE(input->is_action_just_released("use"));
    input->action_press("use");
    input->action_release("use");
    map->action_erase_event("use", e);
    map->erase_action("use");
    EXPECT_EQ(map->get_actions().size(), 0);

    godot::Performance *perf = godot::Performance::get_singleton();
    ASSERT_NE(perf, nullptr);
    // The baseline for two exact counts: one more while the graph lives, the same again after
    // unref(). An extra object kept alive between them would break the second.
    double objectsBefore = perf->get_monitor(godot::Performance::OBJECT_COUNT);
    EXPECT_GT(objectsBefore, 0);

    godot::Ref<godot::AStar> a = godot::AStar::_new();
    EXPECT_EQ(perf->get_monitor(godot::Performance::OBJECT_COUNT), objectsBefore + 1);
    for (int i = 0; i < 3; ++i) a->add_point(i, godot::Vector3(float(i), 0, 0));
    a->connect_points(0, 1);
    // One way only, from 1 to 2: the path 0, 1, 2 has three points, while 2 to 0 finds none.
    a->connect_points(1, 2, false);
    EXPECT_TRUE(a->has_point(2));
    EXPECT_TRUE(a->are_points_connected(1, 2));
    EXPECT_EQ(a->get_id_path(0, 2).size(), 3);
    EXPECT_EQ(a->get_point_path(0, 2).size(), 3);
    EXPECT_EQ(a->get_id_path(2, 0).size(), 0);
    // 1.9 is 0.1 away from point 2 and 0.9 from point 1.
    EXPECT_EQ(a->get_closest_point(godot::Vector3(1.9f, 0, 0)), 2);
    EXPECT_EQ(a->get_point_position(1), godot::Vector3(1, 0, 0));
    // Ids 0 to 2 are taken, so 3 is the next free one.
    EXPECT_EQ(a->get_available_point_id(), 3);
    a->disconnect_points(0, 1);
    a->remove_point(2);
    a->clear();
    EXPECT_FALSE(a->has_point(0));
    a.unref(); // the last reference: the graph goes with it
    EXPECT_EQ(perf->get_monitor(godot::Performance::OBJECT_COUNT), objectsBefore);
    EXPECT_TRUE(eng::Log::errors_text().empty()) << eng::Log::errors_text();
    eng::InputMap::get()->clear();
    eng::InputSingleton::get()->reset();
}

} // namespace
