#pragma once

#include "Image.hpp"
#include "Ref.hpp"
#include "Texture.hpp"

namespace godot {

// Holds a copy of the pixels; the same object is updated, so whatever holds it sees new contents.
class ImageTexture : public Texture {
public:
    static const char *___get_class_name() { return "ImageTexture"; }
    static ImageTexture *_new(); // hold it in a Ref

    void create_from_image(const Ref<Image> &image, int64_t flags = 0);
    void set_data(const Ref<Image> &image);
    Ref<Image> get_data() const;                 // a copy of the pixels; null before any upload
    int64_t get_upload_count() const;            // create_from_image and set_data calls that took
};

} // namespace godot
