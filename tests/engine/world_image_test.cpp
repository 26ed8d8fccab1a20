// Images: the lock discipline, RGBA8 storage, refused sizes, PNG files; image textures shared by
// the sprites holding them.

#include "runtime/Log.hpp"
#include "runtime/world/Canvas.hpp"
#include "runtime/world/Image.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace eng;

namespace {

// The image comes back zero-filled and unlocked, so a test has to call lock before it reads or
// writes single pixels.
Ref<Image> image(int w, int h) {
    Ref<Image> img(new Image());
    img->create(w, h, false, Image::FORMAT_RGBA8);
    return img;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { Log::clear(); }
};

// One access to a 4 x 3 image, so valid x runs from 0 to 3 and y from 0 to 2. ok tells whether
// both the write and the read should succeed.
struct PixelCase {
    const char *name;
    bool lock;
    int x, y;
    bool ok;
};

const PixelCase kPixels[] = {
    {"locked inside", true, 1, 2, true},
    {"locked far corner", true, 3, 2, true},
    {"not locked", false, 1, 2, false},
    {"x below", true, -1, 0, false},
    {"x at width", true, 4, 0, false},
    {"y at height", true, 0, 3, false},
};

TEST_F(ImageTest, PixelAccessNeedsTheLockAndTheInside) {
    for (const PixelCase &c : kPixels) {
        SCOPED_TRACE(c.name);
        Log::clear();
        Ref<Image> img = image(4, 3);
        if (c.lock) img->lock();
        // Clamped to [0, 1], then x 255 truncated: 0.5 -> 127, 0.2 -> 51.
        img->set_pixel(c.x, c.y, Color(0.5f, 1.5f, -1.0f, 0.2f));
        Color got = img->get_pixel(c.x, c.y);
        if (c.ok) {
            EXPECT_EQ(got, Color(127 / 255.0f, 1, 0, 51 / 255.0f));
            EXPECT_TRUE(Log::errors_text().empty()) << Log::errors_text();
        } else {
            EXPECT_EQ(got, Color());
            EXPECT_EQ(Log::count("Image::"), 2); // both calls refused
            // The lock is needed here for the case that ran without it. Every pixel must still be
            // zero, which shows that the refused write did not land on some other pixel, for
            // example by wrapping x = 4 into the next row.
            img->lock();
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x) EXPECT_EQ(img->get_pixel(x, y), Color(0, 0, 0, 0)) << x << "," << y;
        }
    }
}

// fill works whether or not the image is locked, but it drops a lock already held. Pixel reads
// after it are refused until lock is called again, and the filled colour is then there.
TEST_F(ImageTest, FillNeedsNoLockAndLeavesTheImageUnlocked) {
    Ref<Image> img = image(2, 2);
    img->lock();
    img->fill(Color(1, 0, 0, 1));
    EXPECT_FALSE(img->is_locked());
    EXPECT_EQ(img->get_pixel(1, 1), Color());
    EXPECT_TRUE(Log::contains("must be locked"));
    img->lock();
    EXPECT_EQ(img->get_pixel(1, 1), Color(1, 0, 0, 1));
}

// Sides from 1 to 16384 are accepted. A refused create leaves size, pixels and lock as they were,
// which is why the green pixel can be read afterwards without locking again.
TEST_F(ImageTest, CreateOutsideTheSizeRangeKeepsTheOldImage) {
    Ref<Image> img = image(4, 3);
    img->lock();
    img->set_pixel(2, 1, Color(0, 1, 0, 1));
    const int bad[][2] = {{0, 5}, {5, 0}, {-3, 5}, {16385, 1}, {1, 16385}};
    for (auto &b : bad) {
        // Cleared for every size, so that each refusal has to log its own message and an earlier
        // one cannot satisfy the check.
        Log::clear();
        img->create(b[0], b[1], false, Image::FORMAT_RGBA8);
        EXPECT_TRUE(Log::contains("Image::create")) << b[0] << "x" << b[1];
        EXPECT_EQ(img->get_width(), 4);
        EXPECT_EQ(img->get_height(), 3);
    }
    EXPECT_EQ(img->get_pixel(2, 1), Color(0, 1, 0, 1));
    Log::clear();
    img->create(16384, 1, false, Image::FORMAT_RGBA8);
    EXPECT_EQ(img->get_width(), 16384);
    EXPECT_EQ(img->get_pixel(2, 0), Color(0, 0, 0, 0)); // created zero-filled
    EXPECT_TRUE(Log::errors_text().empty());
}

TEST_F(ImageTest, PngRoundTripAndReadOnlyResources) {
    Ref<Image> img = image(3, 2);
    img->lock();
    img->set_pixel(0, 0, Color(1, 0, 0, 1));
    img->set_pixel(2, 1, Color(0, 0, 1, 0.2f));
    // The process id keeps test processes running at the same time from writing to the same file.
    std::string path = "/tmp/pelko_world_test_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(img->save_png(String(path.c_str())), godot::OK) << Log::errors_text();
    Ref<Image> back = load_png(path);
    // Removed before the assertion below, which leaves the test on failure and would otherwise
    // leave the file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(back.is_valid()) << Log::errors_text();
    EXPECT_EQ(back->get_width(), 3);
    // Storage is already 8 bits per channel (alpha 0.2 is held as 51), so the file must give back
    // identical data, not merely close colours.
    EXPECT_EQ(back->pixels(), img->pixels());

    EXPECT_NE(img->save_png("res://out.png"), godot::OK);
    EXPECT_TRUE(Log::contains("read-only"));
    EXPECT_FALSE(load_png("/nonexistent/pelko.png").is_valid());
}

// The sprite keeps a reference to the texture object, so replacing the data inside that object is
// enough for it to see the new size; set_texture is not called again.
TEST_F(ImageTest, SpriteSeesTheTexturesNewDataAfterSetData) {
    Ref<ImageTexture> tex(new ImageTexture());
    Ref<Image> first = image(2, 2);
    first->fill(Color(1, 0, 0, 1));
    tex->create_from_image(first);
    auto *sprite = new Sprite();
    sprite->set_texture(tex);

    Ref<Image> second = image(4, 1);
    second->fill(Color(0, 0, 1, 1));
    tex->set_data(second);
    second->fill(Color(0, 1, 0, 1)); // the texture holds a copy, not the image

    Ref<Texture> seen = sprite->get_texture();
    EXPECT_EQ(seen.ptr(), tex.ptr());
    EXPECT_EQ(seen->get_size(), Vector2(4, 1));
    // One upload from create_from_image and one from set_data. The null image further down is
    // refused with an error and must not raise the count.
    EXPECT_EQ(tex->get_upload_count(), 2);
    Ref<Image> data = tex->get_data();
    data->lock();
    // x = 3 exists only in the 4 x 1 image, and blue is its colour from before the later green
    // fill, so this one read checks both the replacement and the copy.
    EXPECT_EQ(data->get_pixel(3, 0), Color(0, 0, 1, 1));

    tex->set_data(Ref<Image>());
    EXPECT_EQ(tex->get_upload_count(), 2);
    EXPECT_TRUE(Log::contains("ImageTexture::set_data"));
    sprite->set_texture(Ref<Texture>());
    EXPECT_TRUE(sprite->get_texture().is_null());
    // The sprite was never added to a tree, so the test has to destroy it itself.
    destroy(sprite);
}

} // namespace
