// libFuzzer target: bytes as a text scene, read and (when it reads) instanced, then freed. Neither
// a broken file nor a strange tree may crash or trip the sanitizers, and nothing made for one
// input may outlive it: a half-built tree left behind aborts the run with the input saved.

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/resources/PackedScene.hpp"
#include "runtime/resources/ResourceLoader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    // Every object this input makes is freed with it, so the count of live objects comes back.
    size_t before = eng::ObjectDB::count();
    {
        std::string text(reinterpret_cast<const char *>(data), size);
        eng::Ref<eng::PackedScene> scene = eng::PackedScene::from_text(text, "res://fuzz/input.tscn");
        if (scene.is_valid()) {
            if (eng::Node *root = scene->instance()) eng::destroy(root);
        }
    }
    size_t after = eng::ObjectDB::count();
    if (after != before) {
        std::fprintf(stderr, "scene_fuzz: %zu objects made for this input outlived it\n%s", after - before,
                     eng::Log::errors_text().c_str());
        std::abort();
    }
    eng::Log::clear();
    return 0;
}
