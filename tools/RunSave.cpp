// Saving the running game to a file and starting a game from such a file, for the round trip:
// a game rebuilt from its save must be the game that was saved.

#include "Runner.hpp"

#include "runtime/VariantText.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace runner {

namespace {

eng::Node *service(eng::SceneTree &tree, const char *name) {
    return tree.get_root()->get_node_or_null(eng::NodePath(name));
}

eng::Variant ask(eng::Object *o, const char *method) {
    return o && o->has_method(method) ? o->call(method) : eng::Variant();
}

} // namespace

bool save_game(eng::SceneTree &tree, const std::string &path, uint64_t *store_hash, std::string *error) {
    eng::Node *data = service(tree, "data"), *loader = service(tree, "loader");
    eng::Object *area = eng::to_object(ask(loader, "getAreaScript"));
    if (!data || !loader || !area) {
        *error = "there is no game to save";
        return false;
    }
    area->call("saveData", true);
    data->call("setGameData", "level", loader->call("getCurLevel"));
    eng::Variant store = data->get_meta("gameData");
    if (store_hash) *store_hash = text_hash(canonical_text(store));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << eng::var_to_str(store) << '\n';
    if (!out.flush()) {
        *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool restore_game(eng::SceneTree &tree, const std::string &path, const std::string &dir, std::string *error) {
    eng::Node *data = service(tree, "data");
    if (!data) {
        *error = "there is no game to load the save into";
        return false;
    }
    // The data service reads its save from its user folder: the given one, now holding this save.
    std::error_code ec;
    std::filesystem::copy_file(path, std::filesystem::path(dir) / "savegame.txt",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        *error = "cannot read the save '" + path + "': " + ec.message();
        return false;
    }
    data->call("setUserDir", eng::String(dir));
    data->call("loadGameData");
    // The saved level loads by a deferred call: made now, so that no frame runs in between.
    tree.flush_deferred();
    tree.flush_deletes();
    return true;
}

} // namespace runner
