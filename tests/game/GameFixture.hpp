#pragma once
// Tests of the game library linked into the test: the library is registered through the same
// start-up the engine runs for a plug-in, and scenes are built on the stand-in's tree.

#include "core/Entry.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/Node2D.hpp"
#include "runtime/Plugin.hpp"
#include "runtime/Script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

using godot::Array;
using godot::Color;
using godot::Dictionary;
using godot::NodePath;
using godot::Rect2;
using godot::String;
using godot::Variant;
using godot::Vector2;
using godot::real_t;

namespace testing_support {

// The name the linked library is loaded under.
constexpr const char *kLinkedLibrary = "pelkonative (linked)";

// Loads the linked library once per process (init, then class registration).
void ensureLibrary();

// A node of an engine class, named, with a script attached when one is given.
eng::Node *makeNode(const char *engine_class, const char *name, const char *script = nullptr);

// The library's instance behind a node (null without a library script).
template <class T> T *instanceOf(const eng::Object *node) {
    auto *si = node ? node->get_script_instance() : nullptr;
    if (!si || !si->cls->native || !si->userdata) return nullptr;
    return static_cast<T *>(static_cast<godot::Object *>(si->userdata));
}

// Captures what the library writes to the standard error stream (its failure marks).
class MarkCapture {
public:
    MarkCapture() { ::testing::internal::CaptureStderr(); }
    std::string take() { return done_ ? text_ : (done_ = true, text_ = ::testing::internal::GetCapturedStderr()); }
    ~MarkCapture() { take(); }

private:
    bool done_ = false;
    std::string text_;
};

// A fixture run once for each row of a case table, every row on a fresh fixture: TEST_P over it,
// INSTANTIATE_TEST_SUITE_P over the table.
template <class Fixture, class Row> class RowTest : public Fixture, public ::testing::WithParamInterface<Row> {};

// A row's label as a test name: letters and digits kept, anything else as '_'.
std::string testName(const std::string &label);
template <class T, class = std::enable_if_t<std::is_arithmetic<T>::value>> std::string testName(T value) {
    return testName(::testing::PrintToString(value));
}

// Names each row by its `what`.
struct ByWhat {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row> &info) const {
        return testName(info.param.what);
    }
};

// Names each row by its `name`.
struct ByName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row> &info) const {
        return testName(info.param.name);
    }
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void clearSharedState();
    eng::SceneTree *tree = nullptr;
    eng::Node *root() const { return tree->get_root(); }
};

} // namespace testing_support
