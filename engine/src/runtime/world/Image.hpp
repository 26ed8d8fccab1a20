#pragma once
// Images in RGBA8, textures made from them, and PNG files through libpng.

#include "runtime/Resource.hpp"

#include <Defs.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Image : public Reference {
    ENG_CLASS(Image, Reference)
public:
    enum Format { FORMAT_L8 = 0, FORMAT_LA8 = 1, FORMAT_R8 = 2, FORMAT_RG8 = 3, FORMAT_RGB8 = 4, FORMAT_RGBA8 = 5 };
    static constexpr int kMaxSize = 16384;

    // Zero-filled; a size outside 1..kMaxSize or another format is refused and the image kept.
    void create(int width, int height, bool mipmaps, int format);
    // Needs no lock, and like the engine's it leaves the image unlocked afterwards.
    void fill(const Color &color);
    void lock() { locked_ = true; }
    void unlock() { locked_ = false; }
    bool is_locked() const { return locked_; }
    void set_pixel(int x, int y, const Color &color); // locked and inside, else an engine error
    Color get_pixel(int x, int y) const;              // Color() on the same errors
    int get_width() const { return width_; }
    int get_height() const { return height_; }
    int get_format() const { return FORMAT_RGBA8; }
    bool is_empty() const { return width_ == 0 || height_ == 0; }
    // Writes an absolute file path; res:// is read-only.
    int save_png(const String &path) const;

    const std::vector<uint8_t> &pixels() const { return pixels_; }
    void set_pixels(int width, int height, std::vector<uint8_t> rgba); // caller checks the size
    void copy_from(const Image &other);

private:
    int width_ = 0;
    int height_ = 0;
    bool mipmaps_ = false;
    bool locked_ = false;
    std::vector<uint8_t> pixels_;

    bool check_access(int x, int y, const char *method) const;
};

// Reads a PNG file (any colour type, converted to RGBA8); null and an engine error on failure.
Ref<Image> load_png(const std::string &file_path);

class Texture : public Resource {
    ENG_CLASS(Texture, Resource)
public:
    virtual int get_width() const { return 0; }
    virtual int get_height() const { return 0; }
    Vector2 get_size() const { return Vector2(real_t(get_width()), real_t(get_height())); }
};

// Keeps a copy of the pixels it was given, as the engine's upload does; the object stays the same
// so everything holding it sees the new contents.
class ImageTexture : public Texture {
    ENG_CLASS(ImageTexture, Texture)
public:
    void create_from_image(Ref<Image> image, int flags = 0);
    void set_data(Ref<Image> image);
    Ref<Image> get_data() const; // a new image with the pixels; null when nothing was uploaded
    int get_width() const override { return width_; }
    int get_height() const override { return height_; }
    int get_flags() const { return flags_; }
    void set_flags(int flags) { flags_ = flags; }
    int get_upload_count() const { return uploads_; }

    const std::vector<uint8_t> &pixels() const { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    int flags_ = 0;
    int uploads_ = 0;
    std::vector<uint8_t> pixels_;

    bool upload(const Ref<Image> &image, const char *method);
};

} // namespace eng
