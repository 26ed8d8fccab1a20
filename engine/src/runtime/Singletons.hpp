#pragma once
// The engine singletons plug-ins fetch by name: "ResourceLoader", "Input", "Performance".

#include "runtime/Object.hpp"

namespace eng {

class ResourceLoaderSingleton : public Object {
public:
    static const char *class_name_static() { return "_ResourceLoader"; }
    const char *get_class_name() const override { return "_ResourceLoader"; }
    using Super = Object;
    static void _bind_methods();
    static ResourceLoaderSingleton *get();
};

class InputSingleton : public Object {
public:
    static const char *class_name_static() { return "Input"; }
    const char *get_class_name() const override { return "Input"; }
    using Super = Object;
    static void _bind_methods();
    static InputSingleton *get();
};

class PerformanceSingleton : public Object {
public:
    static const char *class_name_static() { return "Performance"; }
    const char *get_class_name() const override { return "Performance"; }
    using Super = Object;
    static void _bind_methods();
    static PerformanceSingleton *get();
};

} // namespace eng
