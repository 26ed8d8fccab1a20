/*
 * Keeps RGBA8 pixels in a flat byte vector, edits them behind a lock flag, and moves them to and
 * from PNG files and textures. load_png decodes a file and hands the bytes to a new Image through
 * set_pixels. ImageTexture copies an image's bytes in upload and gives them back as a new Image in
 * get_data, so an image and a texture share no pixel storage. A refused call logs an error and
 * leaves the object as it was.
 */
#include "runtime/world/Image.hpp"

#include "runtime/Log.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Clamps a channel to 0..1 and scales it to a byte: 0.5 becomes 127 (from 127.5) and 0.999 becomes
// 254, so 255 needs a channel of 1 or more.
uint8_t to_byte(float channel) {
    // Written as a negated test because NaN fails every comparison; with "channel <= 0" it would
    // reach the cast below, which is undefined for NaN.
    if (!(channel > 0)) return 0; // NaN too
    if (channel >= 1) return 255;
    return uint8_t(channel * 255.0f); // truncated, as the engine stores RGBA8
}

} // namespace

// ---- Image ----

void Image::create(int width, int height, bool mipmaps, int format) {
    // Both checks run before a member is written, which is what keeps the old image on a refusal.
    if (width < 1 || width > kMaxSize || height < 1 || height > kMaxSize) {
        Log::error("Image::create: size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
                   std::to_string(kMaxSize) + ".");
        return;
    }
    if (format != FORMAT_RGBA8) {
        Log::error("Image::create: only FORMAT_RGBA8 (5) is supported, got " + std::to_string(format) + ".");
        return;
    }
    width_ = width;
    height_ = height;
    mipmaps_ = mipmaps;
    // Four bytes per pixel, so 2x3 takes 24 bytes and the largest size takes 1 GiB. assign also
    // overwrites what an earlier create left behind; the lock flag stays as it was.
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
}

// Converts the colour once and copies the four bytes over each pixel. The loop relies on the
// buffer length being a multiple of 4, and does nothing on an empty image.
void Image::fill(const Color &c) {
    const uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
    // A caller that goes on to set_pixel has to call lock() again.
    locked_ = false;
}

// The guard in front of the pixel offsets in set_pixel and get_pixel. The lock is tested first, so
// an unlocked image reports the lock even when the coordinates are wrong too. With a size of 0x0
// each coordinate counts as outside. The method name serves the message alone.
bool Image::check_access(int x, int y, const char *method) const {
    if (!locked_) {
        Log::error(std::string("Image::") + method + ": the image must be locked with 'lock()' first.");
        return false;
    }
    if (x < 0 || x >= width_ || y < 0 || y >= height_) {
        Log::error(std::string("Image::") + method + ": (" + std::to_string(x) + ", " + std::to_string(y) +
                   ") is outside the " + std::to_string(width_) + "x" + std::to_string(height_) + " image.");
        return false;
    }
    return true;
}

void Image::set_pixel(int x, int y, const Color &c) {
    if (!check_access(x, y, "set_pixel")) return;
    // Rows lie one after another from the top: in an image 10 wide, (3, 2) starts at byte (2 * 10
    // + 3) * 4 = 92.
    uint8_t *p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

Color Image::get_pixel(int x, int y) const {
    if (!check_access(x, y, "get_pixel")) return Color();
    const uint8_t *p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    // 255 reads back as exactly 1, but truncation on the way in shows: 0.5 is stored as 127 and
    // comes back as about 0.498.
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

// rgba must hold width * height * 4 bytes, because the pixel methods and save_png work out their
// offsets from the size alone. It is taken by value so that a caller can move its buffer in
// without a copy.
void Image::set_pixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

// Copies the pixels, not a reference to them. The lock state is not taken over; it stays this
// image's own.
void Image::copy_from(const Image &other) {
    width_ = other.width_;
    height_ = other.height_;
    mipmaps_ = other.mipmaps_;
    pixels_ = other.pixels_;
}

int Image::save_png(const String &path) const {
    const std::string &p = path.std_str();
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    if (p.rfind("res://", 0) == 0) {
        Log::error("Image::save_png: res:// is read-only (" + p + ").");
        return godot::ERR_FILE_CANT_OPEN;
    }
    if (p.empty() || p[0] != '/') {
        Log::error("Image::save_png: '" + p + "' is not an absolute file path.");
        return godot::ERR_FILE_CANT_OPEN;
    }
    if (is_empty()) {
        Log::error("Image::save_png: the image is empty.");
        return godot::ERR_UNCONFIGURED;
    }
    png_image img;
    // libpng's simplified API expects a zeroed struct with the version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(width_);
    img.height = png_uint_32(height_);
    img.format = PNG_FORMAT_RGBA;
    // The zero stride means tightly packed rows, which is how pixels_ is laid out.
    if (!png_image_write_to_file(&img, p.c_str(), 0, pixels_.data(), 0, nullptr)) {
        Log::error("Image::save_png: can't write '" + p + "': " + img.message);
        png_image_free(&img);
        return godot::ERR_FILE_CANT_OPEN;
    }
    return godot::OK;
}

Ref<Image> load_png(const std::string &file_path) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file_path.c_str())) {
        Log::error("load_png: can't read '" + file_path + "': " + img.message);
        png_image_free(&img);
        return Ref<Image>();
    }
    // The size is known from the header at this point, so an oversized file is refused before
    // memory is allocated for its pixels.
    if (img.width < 1 || img.width > png_uint_32(Image::kMaxSize) || img.height < 1 ||
        img.height > png_uint_32(Image::kMaxSize)) {
        Log::error("load_png: '" + file_path + "' is too large.");
        png_image_free(&img);
        return Ref<Image>();
    }
    // Set after the header is read and before PNG_IMAGE_SIZE, which computes the buffer size from
    // this format; it also makes libpng convert other colour types while decoding.
    img.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        Log::error("load_png: '" + file_path + "' is broken: " + img.message);
        png_image_free(&img);
        return Ref<Image>();
    }
    Ref<Image> out(new Image());
    // The new image starts unlocked, so reading its pixels needs lock() first.
    out->set_pixels(int(img.width), int(img.height), std::move(rgba));
    return out;
}

// ---- ImageTexture ----

bool ImageTexture::upload(const Ref<Image> &image, const char *method) {
    if (image.is_null()) {
        Log::error(std::string("ImageTexture::") + method + ": the image is null.");
        return false;
    }
    if (image->is_empty()) {
        Log::error(std::string("ImageTexture::") + method + ": the image is empty.");
        return false;
    }
    width_ = image->get_width();
    height_ = image->get_height();
    // A full copy: later edits to the image don't show in the texture until set_data is called.
    pixels_ = image->pixels();
    ++uploads_;
    return true;
}

void ImageTexture::create_from_image(Ref<Image> image, int flags) {
    // The flags change only when the upload went through, so a refused image leaves size, pixels
    // and flags together as they were.
    if (upload(image, "create_from_image")) flags_ = flags;
}

// Keeps the current flags. The new image may have another size, and the texture takes it over.
void ImageTexture::set_data(Ref<Image> image) { upload(image, "set_data"); }

Ref<Image> ImageTexture::get_data() const {
    if (pixels_.empty()) return Ref<Image>();
    Ref<Image> img(new Image());
    // Passes a copy of the bytes, so editing the returned image leaves the texture alone until it
    // goes back through set_data.
    img->set_pixels(width_, height_, pixels_);
    return img;
}

// ---- bindings ----

void Image::_bind_methods() {
    bind_method<Image>("create", &Image::create);
    bind_method<Image>("fill", &Image::fill);
    bind_method<Image>("lock", &Image::lock);
    bind_method<Image>("unlock", &Image::unlock);
    bind_method<Image>("set_pixel", &Image::set_pixel);
    bind_method<Image>("get_pixel", &Image::get_pixel);
    bind_method<Image>("get_width", &Image::get_width);
    bind_method<Image>("get_height", &Image::get_height);
    bind_method<Image>("get_format", &Image::get_format);
    bind_method<Image>("is_empty", &Image::is_empty);
    bind_method<Image>("save_png", &Image::save_png);
}

void Texture::_bind_methods() {
    bind_method<Texture>("get_width", &Texture::get_width);
    bind_method<Texture>("get_height", &Texture::get_height);
    bind_method<Texture>("get_size", &Texture::get_size);
}

void ImageTexture::_bind_methods() {
    // A member pointer carries no C++ default arguments, so the default for flags is repeated here
    // and must stay equal to the one in the header.
    bind_method<ImageTexture>("create_from_image", &ImageTexture::create_from_image, {Variant(0)});
    bind_method<ImageTexture>("set_data", &ImageTexture::set_data);
    bind_method<ImageTexture>("get_data", &ImageTexture::get_data);
    bind_method<ImageTexture>("get_flags", &ImageTexture::get_flags);
    bind_method<ImageTexture>("set_flags", &ImageTexture::set_flags);
    bind_method<ImageTexture>("get_upload_count", &ImageTexture::get_upload_count);
    bind_property("ImageTexture", "flags", "set_flags", "get_flags");
}

} // namespace eng
