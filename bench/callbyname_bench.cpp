// A call by name through the registry against a direct virtual call.

#include "core/Calls.hpp"
#include "core/PelkoNative.hpp"

#include "runtime/Node.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"

#include <datapack/Services.hpp>

#include "core/Entry.hpp"

#include <benchmark/benchmark.h>

namespace {

struct Scene {
    eng::SceneTree tree;
    eng::Node *root_object = nullptr;
    Scene() {
        datapack::register_scripts();
        eng::load_linked_plugin("pelkonative (bench)", godot_gdnative_init, godot_nativescript_init,
                                godot_gdnative_terminate);
        root_object = dynamic_cast<eng::Node *>(eng::ClassDB::instantiate("Node"));
        root_object->set_name("PelkoNative");
        eng::attach_script(root_object, "PelkoNative");
        tree.get_root()->add_child(root_object);
    }
};

Scene &scene() {
    static Scene s;
    return s;
}

struct Base {
    virtual ~Base() = default;
    virtual godot::Object *getLoader() = 0;
};
struct Derived : Base {
    godot::Object *loader = nullptr;
    godot::Object *getLoader() override { return loader; }
};

// What a data pack script does: a call by name on the node, answered by the library.
void BM_CallByNameFromEngine(benchmark::State &state) {
    eng::Node *n = scene().root_object;
    const godot::String method("getLoader");
    for (auto _ : state) {
        godot::Variant r = n->call(method, nullptr, 0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CallByNameFromEngine);

// What the library does: a call by name through the engine's call with a fresh argument array.
void BM_CallByNameFromLibrary(benchmark::State &state) {
    godot::Object *w = godot::Object::___get_from_variant(eng::from_object(scene().root_object));
    for (auto _ : state) {
        godot::Variant r = pelko::callByName(w, "getLoader");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CallByNameFromLibrary);

void BM_DirectVirtualCall(benchmark::State &state) {
    Derived d;
    Base *b = &d;
    benchmark::DoNotOptimize(b);
    for (auto _ : state) {
        godot::Object *r = b->getLoader();
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectVirtualCall);

} // namespace
