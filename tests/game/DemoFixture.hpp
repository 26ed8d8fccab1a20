#pragma once
// The reference data pack's main scene and demo level, with the library linked into the test.

#include "GameFixture.hpp"

namespace testing_support {

class DemoTest : public GameTest {
protected:
    void SetUp() override;    // the main scene started, its level loaded
    void TearDown() override;
    eng::Node *loader() { return root()->get_node(NodePath("loader")); }
    eng::Node2D *area() { return eng::to_object_as<eng::Node2D>(loader()->call("getAreaScript")); }

    eng::Node *game = nullptr;
};

} // namespace testing_support
