// A call by name through the registry against a direct virtual call.

#include "scenes/Scenes.hpp"

#include "core/Calls.hpp"

#include <benchmark/benchmark.h>

namespace {

// What a data pack script does: a call by name on the node, answered by the library.
void BM_CallByNameFromEngine(benchmark::State &state) {
    eng::Node *n = bench::callScene().rootObject;
    const godot::String method("getLoader");
    for (auto _ : state) {
        godot::Variant r = n->call(method, nullptr, 0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CallByNameFromEngine);

// What the library does: a call by name through the engine's call with a fresh argument array.
void BM_CallByNameFromLibrary(benchmark::State &state) {
    godot::Object *w = godot::Object::___get_from_variant(eng::from_object(bench::callScene().rootObject));
    for (auto _ : state) {
        godot::Variant r = pelko::callByName(w, "getLoader");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CallByNameFromLibrary);

void BM_DirectVirtualCall(benchmark::State &state) {
    bench::LoaderHolder d;
    bench::LoaderSource *b = &d;
    benchmark::DoNotOptimize(b);
    for (auto _ : state) {
        godot::Object *r = b->getLoader();
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectVirtualCall);

} // namespace
