/*
 * Builds a pool of awkward Variants and feeds it to methods called by name. callWithEveryValue
 * drives callWith, which turns a vector of arguments into the pointer array the engine's call
 * takes. Randomness comes only from the caller's generator, so the same seed and the same pool
 * repeat the same arguments.
 */
#include "HostileValues.hpp"

#include <cmath>
#include <limits>

namespace testing_support {

std::vector<Variant> hostileValues(eng::Node *holder, std::initializer_list<eng::Object *> live) {
    const double inf = std::numeric_limits<double>::infinity();
    eng::Node *gone = makeNode("Node2D", "Gone");
    holder->add_child(gone);
    // The handle has to be taken while the node lives. Once the node is destroyed, `freed` names
    // an object that is gone; the pool holds it bare and inside `nested`.
    Variant freed = eng::from_object(gone);
    eng::destroy(gone);
    Dictionary weird;
    weird[Variant("timer")] = Variant(std::nan(""));
    weird[Variant(1)] = Variant(Array());
    Array nested;
    nested.append(Variant());
    nested.append(freed);
    godot::PoolVector2Array path;
    path.append(Vector2(std::nan(""), 1));
    path.append(Vector2(1e30f, -1e30f));
    std::vector<Variant> values = {
        Variant(),
        Variant(true),
        Variant(false),
        Variant(0),
        Variant(-1),
        Variant(std::numeric_limits<int64_t>::max()),
        Variant(std::numeric_limits<int64_t>::min()),
        Variant(std::nan("")),
        Variant(inf),
        Variant(-inf),
        Variant(1e308),
        Variant(-1e308),
        Variant(""),
        Variant(String(std::string(20000, 'x').c_str())),
        Variant("../../etc/passwd"),
        Variant("\xc3"), // a broken first character
        Variant(Vector2(std::nan(""), float(inf))),
        Variant(Vector2(-1e30f, 1e30f)),
        Variant(Rect2(0, 0, -5, std::nan(""))),
        Variant(Color(std::nan(""), -1, 2, 0)),
        Variant(NodePath("")),
        Variant(NodePath("/root/Nothing/Here")),
        Variant(NodePath("..")),
        Variant::from_object(nullptr),
        freed,
        Variant(Dictionary()),
        Variant(weird),
        Variant(Array()),
        Variant(nested),
        Variant(godot::PoolIntArray()),
        Variant(path),
    };
    for (eng::Object *o : live) values.push_back(eng::from_object(o));
    return values;
}

Variant callWith(eng::Node *node, const std::string &method, const std::vector<Variant> &args) {
    std::vector<const Variant *> ptrs;
    for (const Variant &a : args) ptrs.push_back(&a);
    // Keeps data() pointing at a real element when there are no arguments; the count passed on
    // leaves it out.
    ptrs.push_back(nullptr);
    return node->call(String(method.c_str()), ptrs.data(), int(args.size()));
}

int callWithEveryValue(const std::function<eng::Node *()> &subject, const std::string &method, int arity,
                       const std::vector<Variant> &pool, std::mt19937 &rng) {
    int calls = 0;
    for (const Variant &v : pool) {
        callWith(subject(), method, std::vector<Variant>(size_t(arity), v));
        std::vector<Variant> mixed;
        // The modulo is never by zero: with an empty pool the outer loop has no pass.
        for (int i = 0; i < arity; ++i) mixed.push_back(pool[rng() % pool.size()]);
        callWith(subject(), method, mixed);
        // A pool of 33 values (31 fixed, two live) gives 66 calls, whatever the arity.
        calls += 2;
    }
    return calls;
}

} // namespace testing_support
