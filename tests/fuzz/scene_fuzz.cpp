// libFuzzer target: bytes as a text scene, read and (when it reads) instanced. Neither a broken
// file nor a strange tree may crash, leak or trip the sanitizers.

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#ifndef PELKO_FUZZ_ROOT
#define PELKO_FUZZ_ROOT "tests/fixtures"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = [] {
        eng::ClassDB::ensure_initialized();
        // Scenes of the fixtures can be named as dependencies, so loading and instancing nest too.
        eng::set_resource_root(PELKO_FUZZ_ROOT);
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char *>(data), size);
    eng::Ref<eng::PackedScene> scene = eng::PackedScene::from_text(text, "res://fuzz/input.tscn");
    if (scene.is_valid()) {
        if (eng::Node *root = scene->instance()) eng::destroy(root);
    }
    eng::Log::clear();
    return 0;
}
