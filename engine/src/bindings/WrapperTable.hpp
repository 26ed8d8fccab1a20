#pragma once
// Each wrapper class announces itself so that an engine object gets the wrapper of its own class.

namespace godot {
class Object;
namespace detail {
struct WrapperRegistrar {
    WrapperRegistrar(const char *cls, Object *(*factory)());
};
} // namespace detail
} // namespace godot

#define GODOT_WRAPPER(Cls)                                                                             \
    static ::godot::detail::WrapperRegistrar Cls##_wrapper_registrar(#Cls, []() -> ::godot::Object * { \
        return new ::godot::Cls();                                                                     \
    })

// A wrapper function that forwards to the engine method of the same name.
#define GODOT_FORWARD(cls, method, ...) \
    GODOT_BIND(cls, method);            \
    return ::godot::detail::ecall(mb, _owner, ##__VA_ARGS__)

// The same for a wrapper function without a result.
#define GODOT_CALL(cls, method, ...) \
    GODOT_BIND(cls, method);         \
    ::godot::detail::ecall(mb, _owner, ##__VA_ARGS__)
