#include "runtime/Singletons.hpp"

namespace eng {

// The singletons live for the whole process, as the engine's do. Input and Performance are
// implemented with the world classes (runtime/world/).
ResourceLoaderSingleton *ResourceLoaderSingleton::get() {
    static ResourceLoaderSingleton *s = new ResourceLoaderSingleton();
    return s;
}

void ResourceLoaderSingleton::_bind_methods() {}

} // namespace eng
