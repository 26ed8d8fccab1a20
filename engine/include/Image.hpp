#pragma once

#include "Color.hpp"
#include "Reference.hpp"

namespace godot {

class Image : public Reference {
public:
    static const char *___get_class_name() { return "Image"; }
    static Image *_new(); // hold it in a Ref

    enum Format { FORMAT_L8 = 0, FORMAT_LA8 = 1, FORMAT_R8 = 2, FORMAT_RG8 = 3, FORMAT_RGB8 = 4, FORMAT_RGBA8 = 5 };

    void create(int64_t width, int64_t height, bool use_mipmaps, int64_t format); // zero-filled; refused outside 1..16384
    void fill(const Color &color);                       // needs no lock; leaves the image unlocked
    void lock();
    void unlock();
    void set_pixel(int64_t x, int64_t y, const Color &color); // only while locked and inside
    Color get_pixel(int64_t x, int64_t y) const;         // Color() when not locked or outside
    int64_t get_width() const;
    int64_t get_height() const;
    Error save_png(const String &path) const;           // an absolute file path
};

} // namespace godot
