/*
 * Keeps the running game in one live dictionary and its saves in separate deep copies, optionally
 * mirrored to text files. Saving copies the live store to the in-memory save and then writes the
 * file; loading copies the in-memory save back and asks the loader for the saved level. Files are
 * read when the user directory is set, so that has to happen before a load can bring back an
 * earlier session. Achievements follow the same pattern with a store and a save of their own.
 */
#include "scripts/DataScript.hpp"

#include "runtime/Log.hpp"
#include "runtime/Node.hpp"
#include "runtime/VariantText.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace datapack {

using eng::Array;
using eng::Dictionary;
using eng::Log;
using eng::String;
using eng::Variant;

namespace {

// The clock is an ordinary entry of the store, which is why it is saved and loaded along with
// everything else.
const char *const kGameTime = "gameTime";

// Both "/saves" and "/saves/" give "/saves/savegame.txt". An empty dir would give a path at the
// file system's root, so callers return early on it.
std::string join(const std::string &dir, const char *name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Reads errno, so it has to run before clean-up calls such as close or unlink, which may overwrite
// it.
std::string os_error(const std::string &what, const std::string &path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

bool write_all(int fd, const std::string &text) {
    const char *p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take less than it was offered: if 4 of 10 bytes go out, p moves on by 4 and
        // the loop offers the other 6. An interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// The new text goes to a side file that is made durable before it is renamed over the old one, so
// that a crash at any point leaves either the old save or the new one, never a torn file.
bool write_atomically(const std::string &path, const std::string &text, std::string &error) {
    // The side file sits in the same directory as its target, because rename cannot move a file
    // across file systems.
    std::string tmp = path + ".tmp";
    // O_TRUNC empties a side file left behind by an interrupted save, so none of its old text can
    // trail the new.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = os_error("cannot create", tmp);
        return false;
    }
    if (!write_all(fd, text) || ::fsync(fd) != 0) {
        error = os_error("cannot write", tmp);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // close can still report a failed write, so the old save is kept in that case too. The
    // descriptor is not closed a second time.
    if (::close(fd) != 0) {
        error = os_error("cannot write", tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = os_error("cannot replace", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself lives in the directory: sync it too, or a crash could bring the old file back.
    size_t slash = path.find_last_of('/');
    // "/saves/savegame.txt" gives "/saves", "/savegame.txt" gives "/", and a bare name gives the
    // current directory.
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new save is already in place here, so a directory that cannot be opened does not turn
    // the result into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace

void DataScript::register_class() {
    eng::HostScriptBuilder<DataScript> b(kPath, "Node");
    b.method("hasGameData", &DataScript::hasGameData)
        .method("getGameData", &DataScript::getGameData)
        .method("setGameData", &DataScript::setGameData)
        .method("getGameTime", &DataScript::getGameTime)
        .method("addGameTime", &DataScript::addGameTime)
        .method("setGameTime", &DataScript::setGameTime)
        .method("getLoadFromDisk", &DataScript::getLoadFromDisk)
        .method("setLoadFromDisk", &DataScript::setLoadFromDisk)
        .method("loadGameData", &DataScript::loadGameData)
        .method("saveGameToDisk", &DataScript::saveGameToDisk)
        .method("setUserDir", &DataScript::setUserDir)
        .method("loadAchievementsData", &DataScript::loadAchievementsData)
        .method("hasAchievementsData", &DataScript::hasAchievementsData)
        .method("getAchievementsData", &DataScript::getAchievementsData)
        .method("setAchievementsData", &DataScript::setAchievementsData)
        .method("saveAchievementsData", &DataScript::saveAchievementsData)
        .method("clear", &DataScript::clear)
        .method("getSaveCount", &DataScript::getSaveCount)
        .method("getDiskSaveCount", &DataScript::getDiskSaveCount);
    // The builder's create has no hook after the owner is set; the metadata must be there from the
    // start, so this class makes its instances itself.
    b.cls()->create = [](eng::Object *owner) -> void * {
        auto *s = new DataScript();
        // The owner comes first because attached() puts the metadata on it and does nothing
        // without one.
        s->set_owner(owner);
        s->attached();
        // Cast to the base before the type is lost in void *, so that turning the pointer back
        // into a HostScript yields the right address.
        return static_cast<eng::HostScript *>(s);
    };
}

DataScript::DataScript() { store_[kGameTime] = 0.0; }

void DataScript::attached() {
    // The owner's metadata shares its entries with store_. From here on store_ must be changed in
    // place; assigning another dictionary to it would leave the metadata showing the old one.
    if (owner()) owner()->set_meta("gameData", store_);
}

bool DataScript::hasGameData(const String &key) const { return store_.has(key); }
Variant DataScript::getGameData(const String &key) const { return store_.get(key); }
void DataScript::setGameData(const String &key, const Variant &value) { store_[key] = value; }

// Falls back to 0 when the entry is missing, so addGameTime also works on a store without a clock.
double DataScript::getGameTime() const { return double(store_.get(kGameTime, 0.0)); }
void DataScript::addGameTime(double dt) { store_[kGameTime] = getGameTime() + dt; }
void DataScript::setGameTime(double t) { store_[kGameTime] = t; }

bool DataScript::getLoadFromDisk() const { return load_from_disk_; }
void DataScript::setLoadFromDisk(bool from_disk) { load_from_disk_ = from_disk; }

// Everyone holding the store (the metadata, the game library) must see the loaded game, so the
// object stays and only its entries change.
void DataScript::replace_store(const Dictionary &from) {
    // A deep copy, so that nested containers changed during play do not alter the save they came
    // from. It is taken before the clear, which keeps the function correct even if from shares its
    // entries with store_.
    Dictionary copy = from.duplicate(true);
    store_.clear();
    Array keys = copy.keys();
    for (int i = 0; i < keys.size(); ++i) store_[keys[i]] = copy.get(keys[i]);
    if (!store_.has(kGameTime)) store_[kGameTime] = 0.0; // the clock reads the same through the metadata
}

void DataScript::loadGameData() {
    // Works from the save in memory and reads no file. With an empty save the store ends up
    // holding just a clock at 0, the flag is still set, and no level is started.
    replace_store(disk_);
    load_from_disk_ = true;
    if (!store_.has("level")) return;
    auto *node = owner_as<eng::Node>();
    // Without an owner, a tree or a loader node the store is still loaded; the level start is all
    // that is skipped.
    eng::SceneTree *tree = node ? node->tree() : nullptr;
    eng::Node *loader = tree ? tree->get_root()->get_node_or_null(eng::NodePath("loader")) : nullptr;
    // Deferred: the level must not start inside the caller's frame code.
    if (loader && loader->has_method("loadLevel")) loader->call_deferred("loadLevel", Array::make(store_.get("level")));
}

void DataScript::saveGameToDisk() {
    // Counts the calls, including those whose file could not be written.
    ++disk_save_count_;
    // The save in memory is updated before the file and does not depend on it, so loadGameData
    // works without a user directory.
    disk_ = store_.duplicate(true);
    write_file(kSaveFile, disk_);
}

void DataScript::setUserDir(const String &dir) {
    user_dir_ = dir.std_str();
    // Both saves in memory are replaced, by empty dictionaries where no file exists. The live
    // store and achievements stay as they are until their load methods are called.
    disk_ = read_file(kSaveFile);
    achievement_disk_ = read_file(kAchievementsFile);
}

void DataScript::loadAchievementsData() { achievements_ = achievement_disk_.duplicate(true); }
bool DataScript::hasAchievementsData(const String &key) const { return achievements_.has(key); }
Dictionary DataScript::getAchievementsData(const String &key) const {
    // A missing key gives a new dictionary that is not part of the store; changes to it are kept
    // only after setAchievementsData.
    return achievements_.has(key) ? Dictionary(achievements_.get(key)) : Dictionary();
}
void DataScript::setAchievementsData(const String &key, const Dictionary &d) { achievements_[key] = d; }

void DataScript::saveAchievementsData() {
    achievement_disk_ = achievements_.duplicate(true);
    ++save_count_;
    write_file(kAchievementsFile, achievement_disk_);
}

void DataScript::clear() {
    // Emptied in place for the sake of the shared metadata. The saves, the achievements and the
    // counters are untouched, so a new game can still load the old save.
    store_.clear();
    store_[kGameTime] = 0.0;
    load_from_disk_ = false;
}

int DataScript::getSaveCount() const { return save_count_; }
int DataScript::getDiskSaveCount() const { return disk_save_count_; }

void DataScript::write_file(const char *name, const Dictionary &d) const {
    if (user_dir_.empty()) return;
    std::string path = join(user_dir_, name);
    std::string error;
    // A failure goes to the log and not to the caller; the old file stays, while the save in
    // memory already holds the new state.
    if (!write_atomically(path, eng::var_to_str(d) + "\n", error)) Log::error("Saving failed: " + error);
}

Dictionary DataScript::read_file(const char *name) const {
    if (user_dir_.empty()) return Dictionary();
    std::string path = join(user_dir_, name);
    struct stat st;
    // Returns quietly, without a log line, because a first start has no file. The later failures
    // are logged, and they too give an empty dictionary.
    if (::stat(path.c_str(), &st) != 0) return Dictionary(); // no save yet
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in.is_open()) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        Log::error("Cannot read the save file '" + path + "'.");
        return Dictionary();
    }
    Variant v;
    std::string error;
    if (!eng::str_to_var(text.str(), v, &error)) {
        Log::error("Corrupt save file '" + path + "': " + error);
        return Dictionary();
    }
    // Text can parse well and still be another kind of value, such as a lone number, so the type
    // is checked before v is returned as a dictionary.
    if (v.get_type() != Variant::DICTIONARY) {
        Log::error("Corrupt save file '" + path + "': it holds no dictionary.");
        return Dictionary();
    }
    return v;
}

} // namespace datapack
