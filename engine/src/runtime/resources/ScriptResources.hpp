#pragma once
// Script resources as scenes name them: a NativeScript (`.gdns`, a class of a plug-in library),
// the library resource (`.gdnlib`, the shared object per platform), and a data pack script path
// (`res://….gd`, a host script registered under that path).

#include "runtime/Plugin.hpp"
#include "runtime/Resource.hpp"

#include <string>
#include <utility>
#include <vector>

namespace eng {

class Script : public Resource {
    ENG_CLASS(Script, Resource)
public:
    // The name the script registry knows the class by, and how messages name the script.
    virtual std::string registry_name() const { return ""; }
    virtual std::string describe() const { return registry_name(); }
    virtual bool wants_native() const { return false; }
};

// A host script of the data pack, named by its res:// path; no file stands behind it.
class GDScript : public Script {
    ENG_CLASS(GDScript, Script)
public:
    void set_script_path(const std::string &path) { script_path_ = path; }
    std::string registry_name() const override { return script_path_; }

private:
    std::string script_path_;
};

class GDNativeLibrary : public Resource {
    ENG_CLASS(GDNativeLibrary, Resource)
public:
    void add_entry(const std::string &platform, const std::string &library) { entries_.emplace_back(platform, library); }
    void set_singleton(bool s) { singleton_ = s; }
    bool is_singleton() const { return singleton_; }
    void set_source(const std::string &path) { source_ = path; }
    // The library this machine would load, as the file names it.
    String get_current_library_path() const;

    // Loads the plug-in on first use (through an override when one is set); later calls answer the
    // same library. Null, with an engine error once, when it cannot be loaded.
    PluginLibrary *load();

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    bool singleton_ = false;
    std::string source_;
    PluginLibrary *loaded_ = nullptr;
    bool tried_ = false;
};

class NativeScript : public Script {
    ENG_CLASS(NativeScript, Script)
public:
    // Named so as not to hide Object::get_class_name; bound as "set_class_name"/"get_class_name".
    void set_script_class_name(const String &name) { class_name_ = name; }
    String get_script_class_name() const { return class_name_; }
    void set_library(const Ref<GDNativeLibrary> &lib) { library_ = lib; }
    Ref<GDNativeLibrary> get_library() const { return library_; }

    std::string registry_name() const override { return class_name_.std_str(); }
    std::string describe() const override;
    bool wants_native() const override { return true; }

private:
    String class_name_;
    Ref<GDNativeLibrary> library_;
};

// Points a library at another shared object: the key is the .gdnlib's res:// path, the library
// path its entry names, or that path's file name.
void set_native_library_override(const std::string &name_or_path, const std::string &actual_path);
// ... or at a plug-in linked into this process, started through eng::load_linked_plugin.
struct LinkedPlugin {
    std::string name;
    godot_gdnative_init_fn init = nullptr;
    godot_nativescript_init_fn nativescript_init = nullptr;
    godot_gdnative_terminate_fn terminate = nullptr;
};
void set_native_library_override(const std::string &name_or_path, const LinkedPlugin &linked);
void clear_native_library_overrides();

// Attaches a scene's script resource to a node (create callback now). When the class is not
// registered or does not fit the node, the node stays as it is, an engine error names the script
// and `what` (the scene line), and the script joins unattached_scripts().
bool attach_scene_script(Object *node, const Variant &script, const std::string &what);
// Scripts that scenes named but that could not be attached, each once, in the order met.
const std::vector<std::string> &unattached_scripts();
void clear_unattached_scripts();

} // namespace eng
