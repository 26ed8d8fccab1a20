/*
 * Fills typed arrays from a generic Array by converting each element with Variant's operators and
 * appending it, so a number read as a Vector2, for instance, adds a default one instead of being
 * skipped.
 */
#include "ValueInternals.hpp"

namespace godot {

void PoolIntArray::_assign(const Array &a) { for (int i = 0; i < a.size(); i++) _v.push_back(int(a[i])); }
void PoolRealArray::_assign(const Array &a) { for (int i = 0; i < a.size(); i++) _v.push_back(real_t(a[i])); }
void PoolStringArray::_assign(const Array &a) { for (int i = 0; i < a.size(); i++) _v.push_back(String(a[i])); }
void PoolVector2Array::_assign(const Array &a) { for (int i = 0; i < a.size(); i++) _v.push_back(Vector2(a[i])); }
void PoolColorArray::_assign(const Array &a) { for (int i = 0; i < a.size(); i++) _v.push_back(Color(a[i])); }

} // namespace godot
