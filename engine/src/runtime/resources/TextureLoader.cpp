// PNG files load as textures: the image's pixels uploaded into an ImageTexture, so the texture
// knows its size (and holds the pixels for pictures the runner writes).

#include "runtime/Log.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/world/Image.hpp"

#include <sys/stat.h>

namespace eng {

namespace {
Ref<Resource> load_texture(const std::string &path, const std::string &file) {
    struct stat st;
    // The same missing-file message as every other resource, before the decoder's own.
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        Log::error("Resource file not found: " + path + ".");
        return Ref<Resource>();
    }
    Ref<Image> image = load_png(file);
    if (image.is_null()) return Ref<Resource>();
    Ref<ImageTexture> texture(new ImageTexture());
    texture->create_from_image(image, 0);
    if (texture->get_width() == 0) {
        Log::error("Texture '" + path + "' holds no pixels.");
        return Ref<Resource>();
    }
    return Ref<Resource>(texture.ptr());
}
} // namespace

void register_texture_loader() { register_resource_loader("png", load_texture); }

} // namespace eng
