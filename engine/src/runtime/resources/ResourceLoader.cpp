#include "runtime/resources/ResourceLoader.hpp"

#include "runtime/Log.hpp"
#include "runtime/Script.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

namespace eng {

namespace {

const char kScheme[] = "res://";
// Drops the terminating NUL that sizeof counts, which leaves 6 characters.
constexpr size_t kSchemeLength = sizeof(kScheme) - 1;
// Text scenes of whole levels stay far below this; a larger file is a mistake, not a level.
constexpr long kMaxFileSize = 64L * 1024 * 1024;
// Resources loading resources (scenes instancing scenes) nest no deeper than this.
constexpr size_t kMaxLoadDepth = 64;

std::string g_root;

std::map<std::string, ResourceFormatLoader> &loaders() {
    static std::map<std::string, ResourceFormatLoader> l;
    return l;
}

// Path → instance id: the entry holds no reference, so the object goes when its last holder does.
std::unordered_map<std::string, uint64_t> &cache() {
    static std::unordered_map<std::string, uint64_t> c;
    return c;
}

// The paths being loaded right now, outermost first: a path met again is a loop.
std::vector<std::string> &loading() {
    static std::vector<std::string> l;
    return l;
}

std::string extension_of(const std::string &path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// ObjectDB is asked by id, so an object that has died comes back as null rather than as a dangling
// pointer, and its entry is erased on the way.
Resource *cached(const std::string &path) {
    auto it = cache().find(path);
    if (it == cache().end()) return nullptr;
    auto *res = dynamic_cast<Resource *>(ObjectDB::get(it->second));
    if (!res) cache().erase(it);
    return res;
}

bool fits_hint(const Ref<Resource> &res, const std::string &path, const std::string &type_hint) {
    if (type_hint.empty() || res->is_class(String(type_hint.c_str()))) return true;
    Log::error("Resource '" + path + "' is a " + res->get_class_name() + ", not a " + type_hint + ".");
    return false;
}

// fopen() can succeed on a directory opened for reading, so the file type is asked for separately.
bool is_regular_file(const std::string &file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Trailing slashes go because resolve_resource_path() adds its own: "data//" is stored as "data".
// A root of just "/" is kept.
void set_resource_root(const std::string &dir) {
    g_root = dir;
    while (g_root.size() > 1 && g_root.back() == '/') g_root.pop_back();
    // Objects loaded from the old root keep their objects but no longer answer for the paths.
    cache().clear();
}

const std::string &resource_root() { return g_root; }

bool resolve_resource_path(const std::string &path, std::string *normalized, std::string *file, std::string *error) {
    auto refuse = [&](const std::string &why) {
        if (error) *error = "Refused resource path '" + path + "': " + why + ".";
        return false;
    };
    if (path.compare(0, kSchemeLength, kScheme) != 0) return refuse("not a res:// path");
    // C file functions stop at a NUL, so the file opened would differ from the path checked here.
    if (path.find('\0') != std::string::npos) return refuse("it holds a NUL character");
    std::string rest = path.substr(kSchemeLength);
    if (!rest.empty() && rest[0] == '/') return refuse("an absolute path");
    std::vector<std::string> parts;
    size_t start = 0;
    // The last part ends at rest.size() and sets start one past it, which ends the loop.
    while (start <= rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        std::string part = rest.substr(start, end - start);
        // Refused wherever it stands, even in "a/../b", which would stay under the root.
        if (part == "..") return refuse("'..' leaves the resource root");
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    if (parts.empty()) return refuse("it names no file");
    std::string joined;
    for (const std::string &p : parts) joined += (joined.empty() ? "" : "/") + p;
    if (normalized) *normalized = kScheme + joined;
    if (file) {
        // The root matters only to callers that ask for the file; the path alone can be normalised
        // without one.
        if (g_root.empty()) return refuse("the resource root is not set");
        *file = g_root + "/" + joined;
    }
    return true;
}

std::string resource_path_relative_to(const std::string &base, const std::string &path) {
    if (path.compare(0, kSchemeLength, kScheme) == 0 || path.find("://") != std::string::npos) return path;
    size_t slash = base.rfind('/');
    if (slash == std::string::npos || slash < kSchemeLength) return kScheme + path;
    return base.substr(0, slash + 1) + path;
}

// The extension must be given in lower case, since extension_of() lowers the one it looks up.
void register_resource_loader(const std::string &extension, ResourceFormatLoader loader) {
    loaders()[extension] = loader;
}

bool read_resource_file(const std::string &path, const std::string &file, std::string &out) {
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f || !is_regular_file(file)) {
        if (f) std::fclose(f);
        Log::error("Resource file not found: " + path + ".");
        return false;
    }
    out.clear();
    char buf[65536];
    size_t n;
    bool too_big = false;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) {
        out.append(buf, n);
        // Checked after each chunk, so a huge file is given up at most one 64 KiB buffer past the
        // limit.
        if (long(out.size()) > kMaxFileSize) {
            too_big = true;
            break;
        }
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (too_big) {
        Log::error("Resource file too large: " + path + ".");
        return false;
    }
    if (failed) {
        Log::error("Can't read resource file: " + path + ".");
        return false;
    }
    return true;
}

Ref<Resource> load_resource(const std::string &path, const std::string &type_hint, bool no_cache) {
    ClassDB::ensure_initialized();
    std::string normalized, file, error;
    if (!resolve_resource_path(path, &normalized, &file, &error)) {
        Log::error(error);
        return Ref<Resource>();
    }
    if (!no_cache) {
        // A hit of the wrong class answers null; the file is not loaded a second time.
        if (Resource *res = cached(normalized)) {
            Ref<Resource> r(res);
            return fits_hint(r, normalized, type_hint) ? r : Ref<Resource>();
        }
    }
    auto &stack = loading();
    // A resource enters the cache only after its loader returns, so a loop cannot be answered from
    // there and ends up here.
    if (std::find(stack.begin(), stack.end(), normalized) != stack.end()) {
        Log::error("Cyclic resource inclusion: '" + normalized + "' is being loaded already (through " + stack.back() +
                   ").");
        return Ref<Resource>();
    }
    if (stack.size() >= kMaxLoadDepth) {
        Log::error("Resources nest too deep at '" + normalized + "'.");
        return Ref<Resource>();
    }
    auto it = loaders().find(extension_of(normalized));
    if (it == loaders().end()) {
        Log::error("No loader found for resource: " + normalized + ".");
        return Ref<Resource>();
    }
    // Loads made from inside the loader see this entry, which is what the loop and depth checks
    // work on. The pop must match it on failure too, or the path would count as still loading.
    stack.push_back(normalized);
    Ref<Resource> res = it->second(normalized, file);
    stack.pop_back();
    if (res.is_null()) {
        Log::error("Failed loading resource: " + normalized + ".");
        return res;
    }
    // Comes before the cache is written, so a resource refused for its class is not remembered.
    if (!fits_hint(res, normalized, type_hint)) return Ref<Resource>();
    if (!no_cache) {
        // As the engine does, only a cached resource carries its path.
        res->set_path(String(normalized.c_str()));
        cache()[normalized] = res->get_instance_id();
    }
    return res;
}

bool resource_exists(const std::string &path, const std::string &type_hint) {
    std::string normalized, file;
    if (!resolve_resource_path(path, &normalized, &file, nullptr)) return false;
    // The hint is compared only with an object that is already loaded; for a file on disk the
    // class is not looked at.
    if (Resource *res = cached(normalized)) return type_hint.empty() || res->is_class(String(type_hint.c_str()));
    // The data pack's scripts are compiled in: their paths exist without a file.
    if (ScriptRegistry::find(normalized)) return true;
    return loaders().count(extension_of(normalized)) && is_regular_file(file);
}

} // namespace eng
