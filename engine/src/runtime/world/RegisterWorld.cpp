// Registers this folder's engine classes (and its frame stage) once.

namespace eng {

void register_world_classes() {}

} // namespace eng
