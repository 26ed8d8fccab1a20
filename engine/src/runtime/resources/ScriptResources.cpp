/*
 * Loads script and native library files as resources and attaches scripts to nodes. Reading a
 * .gdns file also starts the library it names, through GDNativeLibrary::load(), which prefers an
 * override to the file's own entry. Overrides therefore have to be set before a library's first
 * load, whose outcome is remembered. Later attach_scene_script looks the script up in
 * ScriptRegistry; when that fails the node stays plain and the script is noted. The override table
 * and the list of noted scripts are shared by the whole process.
 */
#include "runtime/resources/ScriptResources.hpp"

#include "runtime/Log.hpp"
#include "runtime/Script.hpp"
#include "runtime/resources/ResourceLoader.hpp"
#include "runtime/resources/ResourceSections.hpp"

#include <algorithm>
#include <map>

namespace eng {

namespace {

// Either a replacement path or a plug-in linked into the program; linked tells which, and the
// other field is then not used.
struct Override {
    std::string path;
    bool linked = false;
    LinkedPlugin plugin;
};

// A static inside the function is built on first use, so overrides can be set even while other
// files' globals are still being initialised.
std::map<std::string, Override> &overrides() {
    static std::map<std::string, Override> o;
    return o;
}

std::vector<std::string> &unattached() {
    static std::vector<std::string> u;
    return u;
}

// Each script is listed once, in the order of first failure, however many nodes use it.
void note_unattached(const std::string &script) {
    auto &u = unattached();
    if (std::find(u.begin(), u.end(), script) == u.end()) u.push_back(script);
}

std::string file_name_of(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// ---- overrides ----

void set_native_library_override(const std::string &name_or_path, const std::string &actual_path) {
    Override o;
    o.path = actual_path;
    // A second override under the same key replaces the first, whichever kind either one is.
    overrides()[name_or_path] = o;
}

void set_native_library_override(const std::string &name_or_path, const LinkedPlugin &linked) {
    Override o;
    o.linked = true;
    o.plugin = linked;
    overrides()[name_or_path] = o;
}

// A library that has already tried to load keeps its outcome, because load() does not consult the
// table again.
void clear_native_library_overrides() { overrides().clear(); }

// ---- GDNativeLibrary ----

String GDNativeLibrary::get_current_library_path() const {
    // This stand-in runs on 64-bit Linux; a file without that entry gets its first one.
    for (const auto &e : entries_)
        if (e.first == "X11.64") return String(e.second.c_str());
    // Without entries the result is empty, which load() reports as no library for this platform.
    return entries_.empty() ? String() : String(entries_.front().second.c_str());
}

// Runs at most once per resource, and is the step that turns the entry's text into a started
// plug-in.
PluginLibrary *GDNativeLibrary::load() {
    if (tried_) return loaded_;
    // Set before the attempt, so a failure is final too: later calls neither retry nor log again.
    tried_ = true;
    std::string entry = get_current_library_path().std_str();
    if (entry.empty()) {
        Log::error("GDNativeLibrary '" + source_ + "' names no library for this platform.");
        return nullptr;
    }
    // An entry may be relative to the library file, so it is resolved against source_ and not the
    // working directory.
    std::string res_path = resource_path_relative_to(source_, entry);
    const Override *o = nullptr;
    // The first match wins, from the most specific key to the least: the library file's path, the
    // entry as written, its resolved path, then the bare file name. An override for "libfoo.so"
    // thus covers that file in any folder, unless a fuller key is also set.
    for (const std::string &key : {source_, entry, res_path, file_name_of(entry)}) {
        auto it = overrides().find(key);
        if (it != overrides().end()) {
            o = &it->second;
            break;
        }
    }
    // A linked plug-in has no file, so its entry functions are passed on directly and no path is
    // resolved.
    if (o && o->linked) {
        loaded_ = load_linked_plugin(o->plugin.name, o->plugin.init, o->plugin.nativescript_init, o->plugin.terminate);
        return loaded_;
    }
    std::string file;
    if (o) {
        // An override's path goes to load_plugin as given, without resource path resolution.
        file = o->path;
    } else {
        std::string error;
        if (!resolve_resource_path(res_path, nullptr, &file, &error)) {
            Log::error("GDNativeLibrary '" + source_ + "': " + error);
            return nullptr;
        }
    }
    loaded_ = load_plugin(file);
    return loaded_;
}

// ---- NativeScript ----

std::string NativeScript::describe() const {
    std::string path = get_path().std_str();
    std::string name = class_name_.std_str();
    return path.empty() ? name : path + " (class '" + name + "')";
}

// ---- attaching ----

bool attach_scene_script(Object *node, const Variant &script, const std::string &what) {
    auto *s = to_object_as<Script>(script);
    if (!s) {
        Log::error(what + ": the script is not a script resource.");
        return false;
    }
    std::string name = s->registry_name();
    ScriptClass *cls = name.empty() ? nullptr : ScriptRegistry::find(name);
    // A class registered under the right name but of the other kind, native or not, counts as not
    // registered.
    if (cls && cls->native != s->wants_native()) cls = nullptr;
    if (!cls) {
        Log::error(what + ": script " + s->describe() + " is not registered; the node stays a plain " +
                   node->get_class_name() + ".");
        note_unattached(s->describe());
        return false;
    }
    // The class exists at this point, so a refusal is reported as a mismatch with the node's own
    // class.
    if (!attach_script(node, cls)) {
        Log::error(what + ": script " + s->describe() + " does not fit a " + node->get_class_name() +
                   "; the node stays a plain " + node->get_class_name() + ".");
        note_unattached(s->describe());
        return false;
    }
    return true;
}

// This is the live list: later failures add to it, and clear_unattached_scripts() empties it for
// holders of the reference as well.
const std::vector<std::string> &unattached_scripts() { return unattached(); }
void clear_unattached_scripts() { unattached().clear(); }

// ---- loaders ----

namespace {

// Only the path is recorded; the file is not opened, so a missing script is not noticed here.
Ref<Resource> load_gd(const std::string &path, const std::string &) {
    auto *s = new GDScript();
    s->set_script_path(path);
    return Ref<Resource>(s);
}

// A library file: `[entry]` platform = "path" lines; `[general]` settings; other sections unused.
Ref<Resource> load_gdnlib(const std::string &path, const std::string &file) {
    std::string text;
    if (!read_resource_file(path, file, text)) return Ref<Resource>();
    ResourceTextReader r(text, path);
    Ref<GDNativeLibrary> lib(new GDNativeLibrary());
    lib->set_source(path);
    std::string section;
    for (ResourceTextReader::Item item; (item = r.next()) != ResourceTextReader::END;) {
        if (item == ResourceTextReader::FAILED) break;
        if (item == ResourceTextReader::HEADING) {
            section = r.heading().tag;
            continue;
        }
        // The section name is empty only before the first heading, since the reader rejects a
        // heading without a name.
        if (section.empty()) {
            r.fail(r.line(), "Property '" + r.key() + "' outside a section");
            break;
        }
        if (section == "entry") {
            if (r.value().get_type() != Variant::STRING) {
                r.fail(r.line(), "A library entry is a path string");
                break;
            }
            // The order of the entries matters, because get_current_library_path falls back on the
            // first.
            lib->add_entry(r.key(), String(r.value()).std_str());
        } else if (section == "general" && r.key() == "singleton") {
            lib->set_singleton(bool(r.value()));
        }
    }
    // One bad line rejects the whole library, even if entries before it were read.
    if (r.failed()) {
        Log::error(r.error());
        return Ref<Resource>();
    }
    return Ref<Resource>(lib.ptr());
}

// A NativeScript file: the text resource format with one `[resource]` section.
Ref<Resource> load_gdns(const std::string &path, const std::string &file) {
    std::string text;
    if (!read_resource_file(path, file, text)) return Ref<Resource>();
    ResourceTextReader r(text, path);
    // Hooks into the reader, so it must exist before the first next() for ExtResource and
    // SubResource values to be understood.
    ResourceSections sections(r);
    Ref<NativeScript> ns;
    // The resource that property lines apply to: a sub-resource, the script itself, or null when a
    // property is not allowed.
    Resource *target = nullptr;
    bool seen_header = false, seen_resource = false;
    for (ResourceTextReader::Item item; (item = r.next()) != ResourceTextReader::END;) {
        if (item == ResourceTextReader::FAILED) break;
        if (item == ResourceTextReader::PROPERTY) {
            if (!target) {
                r.fail(r.line(), "Property '" + r.key() + "' outside a resource");
                break;
            }
            if (!sections.set_resource_property(target, r.key(), r.value(), r.line())) break;
            continue;
        }
        const TextHeading &h = r.heading();
        if (!seen_header) {
            const Variant *type = h.attr("type");
            if (h.tag != "gd_resource") {
                r.fail(h.line, "Expected [gd_resource] first");
                break;
            }
            if (!type || String(*type) != String("NativeScript")) {
                r.fail(h.line, "Expected a NativeScript resource");
                break;
            }
            seen_header = true;
            // Made at the header, not at [resource], so a file without a [resource] section still
            // loads, as a script with nothing set.
            ns = Ref<NativeScript>(new NativeScript());
            continue;
        }
        // Without this, properties after an [ext_resource] heading would be applied to the
        // resource before it.
        target = nullptr;
        if (h.tag == "ext_resource") {
            if (!sections.ext_resource(h)) break;
        } else if (h.tag == "sub_resource") {
            if (!(target = sections.sub_resource(h))) break;
        } else if (h.tag == "resource") {
            if (seen_resource) {
                r.fail(h.line, "A second [resource] section");
                break;
            }
            seen_resource = true;
            target = ns.ptr();
        } else {
            r.fail(h.line, "Unknown section [" + h.tag + "]");
            break;
        }
    }
    // Past the next check ns cannot be null, since it is created together with seen_header.
    if (!r.failed() && !seen_header) r.fail(1, "Expected [gd_resource] first");
    if (r.failed()) {
        Log::error(r.error());
        return Ref<Resource>();
    }
    // The first script that names a library starts it; the library resource is shared through the
    // cache, and the plug-in loader keeps one start per library path.
    if (ns->get_library().is_valid()) ns->get_library()->load();
    return Ref<Resource>(ns.ptr());
}

} // namespace

// Files are matched to loaders by extension, so this has to run before scripts or libraries are
// loaded by path.
void register_script_resource_loaders() {
    register_resource_loader("gd", load_gd);
    register_resource_loader("gdnlib", load_gdnlib);
    register_resource_loader("gdns", load_gdns);
}

// ---- bindings ----

void Script::_bind_methods() {}
void GDScript::_bind_methods() {}

void GDNativeLibrary::_bind_methods() {
    bind_method<GDNativeLibrary>("get_current_library_path", &GDNativeLibrary::get_current_library_path);
    bind_method<GDNativeLibrary>("is_singleton", &GDNativeLibrary::is_singleton);
}

void NativeScript::_bind_methods() {
    const char *C = "NativeScript";
    bind_method<NativeScript>("set_class_name", &NativeScript::set_script_class_name);
    // Under this bound name callers get the script's class, unlike the C++ get_class_name() that
    // attach_scene_script uses to name a node's engine class.
    bind_method<NativeScript>("get_class_name", &NativeScript::get_script_class_name);
    bind_method<NativeScript>("set_library", &NativeScript::set_library);
    bind_method<NativeScript>("get_library", &NativeScript::get_library);
    // Setter and getter are given by their bound names, so these strings must match the ones
    // above.
    bind_property(C, "class_name", "set_class_name", "get_class_name");
    bind_property(C, "library", "set_library", "get_library");
}

} // namespace eng
