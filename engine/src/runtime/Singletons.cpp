#include "runtime/Singletons.hpp"

namespace eng {

// The singletons live for the whole process, as the engine's do.
ResourceLoaderSingleton *ResourceLoaderSingleton::get() {
    static ResourceLoaderSingleton *s = new ResourceLoaderSingleton();
    return s;
}
InputSingleton *InputSingleton::get() {
    static InputSingleton *s = new InputSingleton();
    return s;
}
PerformanceSingleton *PerformanceSingleton::get() {
    static PerformanceSingleton *s = new PerformanceSingleton();
    return s;
}

void ResourceLoaderSingleton::_bind_methods() {}
void InputSingleton::_bind_methods() {}
void PerformanceSingleton::_bind_methods() {}

} // namespace eng
