#pragma once
// The engine's text form of values, as its text scenes and saved values use it: `null`, `true`,
// `12`, `1.5`, `"text"`, `Vector2( 1, 2 )`, `[ 1, 2 ]`, `{ "key": value }`, `PoolIntArray( 1, 2 )`...

#include "runtime/Object.hpp"

#include <functional>
#include <string>

namespace eng {

// Containers and constructors nest fewer levels than this: text nesting this deep is refused, and
// the writer puts null there instead, so that neither side can run out of stack.
constexpr int kVariantTextMaxDepth = 512;

// Builds a value for a constructor-like word the format does not know (`ExtResource( 1 )`):
// true when it did (out set), false to fail the parse.
using VariantConstructorHook = std::function<bool(const std::string &name, const Array &args, Variant &out)>;

// The text of a value; objects, cycles and nesting past the depth limit become `null`.
std::string var_to_str(const Variant &value);

// Parses one value filling the whole text (surrounding whitespace allowed); on failure returns
// false and puts a message with its line and column in *error (when given); out is then unspecified.
bool str_to_var(const std::string &text, Variant &out, std::string *error = nullptr,
                const VariantConstructorHook &hook = nullptr);

} // namespace eng
