#pragma once
// The data pack's service nodes ("data", "loader", "input") that the game library finds under the
// root, and the registration of their scripts.

#include "runtime/Node.hpp"
#include "scripts/DataScript.hpp"
#include "scripts/InputScript.hpp"
#include "scripts/LoaderScript.hpp"

namespace datapack {

struct Services {
    eng::Node *data = nullptr;
    eng::Node *loader = nullptr;
    eng::Node *input = nullptr;
};

// Registers the pack's script classes; later calls do nothing.
void register_scripts();

// Adds the chosen service nodes under the tree's root, in the order data, loader, input; the others stay null.
Services add_services(eng::SceneTree &tree, bool with_data = true, bool with_loader = true, bool with_input = true);

DataScript *data_of(eng::Node *node);     // the node's data script, or null
LoaderScript *loader_of(eng::Node *node); // the node's loader script, or null
InputScript *input_of(eng::Node *node);   // the node's input script, or null

} // namespace datapack
