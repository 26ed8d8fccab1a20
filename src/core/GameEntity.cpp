/*
 * Registers one method, test, which answers scripts with a fixed string.
 */
#include "core/GameEntity.hpp"

namespace pelko {

void GameEntity::_register_methods() { godot::register_method("test", &GameEntity::test); }

void GameEntity::_init() {}

godot::String GameEntity::test() { return "testtt"; }

} // namespace pelko
