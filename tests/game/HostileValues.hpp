#pragma once
// The values a hostile caller passes to every registered method: every kind of argument, the
// hostile ones included (non-finite and huge numbers, empty and long strings, null and freed
// objects, odd containers).

#include "GameFixture.hpp"

#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

// `holder` takes (and frees again) the node whose freed handle is among the values; `live` are
// live objects of the test's scene to pass as well.
std::vector<Variant> hostileValues(eng::Node *holder, std::initializer_list<eng::Object *> live);

// A call by name with these arguments, through the engine's call path.
Variant callWith(eng::Node *node, const std::string &method, const std::vector<Variant> &args);

// For each value of the pool, in its order: the method with that value in every position, then
// with each position its own draw from the pool. `subject` answers the node for each call (a call
// may have freed the last one). Answers the number of calls made.
int callWithEveryValue(const std::function<eng::Node *()> &subject, const std::string &method, int arity,
                       const std::vector<Variant> &pool, std::mt19937 &rng);

} // namespace testing_support
