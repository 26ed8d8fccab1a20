#pragma once
// The values a hostile caller passes to every registered method: every kind of argument, the
// hostile ones included (non-finite and huge numbers, empty and long strings, null and freed
// objects, odd containers).

#include "GameFixture.hpp"

#include <initializer_list>
#include <vector>

namespace testing_support {

// `holder` takes (and frees again) the node whose freed handle is among the values; `live` are
// live objects of the test's scene to pass as well.
std::vector<Variant> hostileValues(eng::Node *holder, std::initializer_list<eng::Object *> live);

} // namespace testing_support
