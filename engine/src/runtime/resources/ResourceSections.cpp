/*
 * Builds the resources that a text file declares in its [ext_resource] and [sub_resource]
 * headings, and resolves the ExtResource( id ) and SubResource( id ) values that refer to them.
 * Each heading files its object under its id, and the hook given to the reader looks it up when a
 * later value names it. Properties of a sub-resource then go through set_resource_property(),
 * which turns animation tracks into method calls. Errors are reported through the reader.
 * take_resources() comes last, as it empties the id tables.
 */
#include "runtime/resources/ResourceSections.hpp"

#include "runtime/resources/ResourceLoader.hpp"

#include <PoolArrays.hpp>

#include <cstdlib>

namespace eng {

namespace {

// An attribute of another type counts as missing, and out is then left as it was.
bool string_attr(const TextHeading &h, const char *name, std::string &out) {
    const Variant *v = h.attr(name);
    if (!v || v->get_type() != Variant::STRING) return false;
    out = String(*v).std_str();
    return true;
}

// The engine's track kinds, by the names its text files use.
int64_t track_type_code(const std::string &name) {
    if (name == "value") return 0;
    if (name == "method") return 2;
    return -1;
}

// Takes a plain Array as well as a PoolRealArray, so both ways of writing a list of numbers are
// accepted.
bool as_reals(const Variant &v, godot::PoolRealArray &out) {
    if (v.get_type() != Variant::POOL_REAL_ARRAY && v.get_type() != Variant::ARRAY) return false;
    out = godot::PoolRealArray(v);
    return true;
}

} // namespace

ResourceSections::ResourceSections(ResourceTextReader &reader) : r_(reader) {
    // The hook captures this, so the object must stay where it is for as long as the reader may
    // call it.
    r_.set_hook([this](const std::string &name, const Array &args, Variant &out) { return make_value(name, args, out); });
}

// Called by the reader for a constructor in a value. Failures go to hook_failed() and not to
// fail(), because no line number is at hand here.
bool ResourceSections::make_value(const std::string &name, const Array &args, Variant &out) {
    bool ext = name == "ExtResource";
    if (!ext && name != "SubResource") {
        r_.hook_failed("Unknown constructor '" + name + "'");
        return false;
    }
    if (args.size() != 1 || args[0].get_type() != Variant::INT) {
        r_.hook_failed(name + " takes one integer id");
        return false;
    }
    int64_t id = args[0];
    // A resource holding itself would keep its own count above zero and never be freed.
    const TextHeading &open = r_.heading();
    const Variant *open_id = open.attr("id");
    // sub_resource() files the id while handling the heading, so the table lookup below would find
    // the open resource and let it hold itself.
    if (!ext && open.tag == "sub_resource" && open_id && open_id->get_type() == Variant::INT && int64_t(*open_id) == id) {
        r_.hook_failed("SubResource( " + std::to_string(id) + " ) refers to itself");
        return false;
    }
    // The two kinds number separately: ExtResource( 1 ) and SubResource( 1 ) may both exist.
    auto &table = ext ? ext_ : sub_;
    auto it = table.find(id);
    if (it == table.end()) {
        r_.hook_failed(name + "( " + std::to_string(id) + " ) is not declared above");
        return false;
    }
    out = it->second;
    return true;
}

// Only checks that the id is free in the table the tag picks. The caller files it once the object
// exists, so a failed load leaves no entry.
bool ResourceSections::take_id(const TextHeading &h, int64_t &id) {
    const Variant *v = h.attr("id");
    if (!v || v->get_type() != Variant::INT) return r_.fail(h.line, "[" + h.tag + "] needs an integer id");
    id = *v;
    if ((h.tag == "ext_resource" ? ext_ : sub_).count(id))
        return r_.fail(h.line, "[" + h.tag + "] id " + std::to_string(id) + " is declared twice");
    return true;
}

bool ResourceSections::ext_resource(const TextHeading &h) {
    std::string path, type;
    if (!string_attr(h, "path", path)) return r_.fail(h.line, "[ext_resource] needs a path");
    if (!string_attr(h, "type", type)) return r_.fail(h.line, "[ext_resource] needs a type");
    int64_t id;
    if (!take_id(h, id)) return false;
    // The declared type serves as the class hint, so a file holding another class fails here. The
    // path may be relative to the file being read.
    Ref<Resource> res = load_resource(resource_path_relative_to(r_.path(), path), type);
    if (res.is_null()) return r_.fail(h.line, "Can't load dependency '" + path + "' of type " + type);
    Variant v = from_object(res.ptr());
    ext_[id] = v;
    order_.push_back(v);
    return true;
}

// The pointer returned is not an owning one: the Variants in sub_ and order_ keep the object
// alive, and after take_resources() the returned vector does.
Resource *ResourceSections::sub_resource(const TextHeading &h) {
    std::string type;
    if (!string_attr(h, "type", type)) {
        r_.fail(h.line, "[sub_resource] needs a type");
        return nullptr;
    }
    int64_t id;
    if (!take_id(h, id)) return nullptr;
    ClassInfo *ci = ClassDB::get(type);
    // Looked up before instantiating, so that an unknown class, one without a creator or one that
    // is no Resource is reported at the heading's line.
    if (!ci || !ci->creator || !ci->inherits("Resource")) {
        r_.fail(h.line, "Can't create a sub-resource of type '" + type + "'");
        return nullptr;
    }
    Object *obj = ClassDB::instantiate(type);
    auto *res = dynamic_cast<Resource *>(obj);
    if (!res) {
        destroy(obj);
        r_.fail(h.line, "Can't create a sub-resource of type '" + type + "'");
        return nullptr;
    }
    Variant v = from_object(res); // holds the first reference
    sub_[id] = v;
    order_.push_back(v);
    return res;
}

bool ResourceSections::set_resource_property(Resource *res, const std::string &key, const Variant &value, int line) {
    // Track keys such as "tracks/0/type" are no plain properties; they have to be replayed as
    // calls on the animation.
    if (key.compare(0, 7, "tracks/") == 0 && res->is_class("Animation")) return set_track_property(res, key, value, line);
    // As in the engine, a property the class does not have is dropped without a word.
    res->set(String(key.c_str()), value);
    return true;
}

// Splits "tracks/0/type" at the slash at index 8 into the number "0" and the field "type". The
// type must come first, since it creates the track that the other fields work on.
bool ResourceSections::set_track_property(Resource *anim, const std::string &key, const Variant &value, int line) {
    size_t slash = key.find('/', 7);
    std::string number = key.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    // Six digits at most, so the number is no larger than 999999 and atoll() cannot overflow.
    if (slash == std::string::npos || number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return r_.fail(line, "Malformed track property '" + key + "'");
    int64_t n = std::atoll(number.c_str());
    std::string field = key.substr(slash + 1);
    // Maps the file's track number to the index add_track() returned, kept apart for each
    // animation. The calls below use that index, so gaps in the file's numbering do no harm.
    auto &tracks = tracks_[anim->get_instance_id()];
    auto need = [&](const char *method) {
        if (anim->has_method(method)) return true;
        return r_.fail(line, std::string(anim->get_class_name()) + " has no method '" + method + "'");
    };
    if (field == "type") {
        // A value that is not a string gets -1 as well, so it fails like an unknown name.
        int64_t code = value.get_type() == Variant::STRING ? track_type_code(String(value).std_str()) : -1;
        if (code < 0) return r_.fail(line, "Unsupported track type " + String(value).std_str());
        if (tracks.count(n)) return r_.fail(line, "Track " + number + " has a type already");
        if (!need("add_track")) return false;
        tracks[n] = int64_t(anim->call(String("add_track"), Variant(code)));
        return true;
    }
    auto it = tracks.find(n);
    if (it == tracks.end()) return r_.fail(line, "Track " + number + " is used before its type is given");
    int64_t t = it->second;
    if (field == "path") {
        if (value.get_type() != Variant::NODE_PATH && value.get_type() != Variant::STRING)
            return r_.fail(line, "A track path is a NodePath");
        if (!need("track_set_path")) return false;
        anim->call(String("track_set_path"), Variant(t), Variant(NodePath(value)));
    } else if (field == "interp") {
        // Without the method, need() records the failure in the reader and the final return turns
        // it into false. The two fields after this one are optional and are skipped silently.
        if (need("track_set_interpolation_type")) anim->call(String("track_set_interpolation_type"), Variant(t), value);
    } else if (field == "loop_wrap") {
        if (anim->has_method("track_set_interpolation_loop_wrap"))
            anim->call(String("track_set_interpolation_loop_wrap"), Variant(t), value);
    } else if (field == "enabled") {
        if (anim->has_method("track_set_enabled")) anim->call(String("track_set_enabled"), Variant(t), value);
    } else if (field == "keys") {
        return insert_keys(anim, t, value, line);
    }
    // Other fields ("imported") change nothing this runtime plays.
    return !r_.failed();
}

// Reads parallel lists, where entry i of "times", "values" and "transitions" makes up one key.
// Times 0 and 0.5 with values 3 and 7 insert 3 at 0 and 7 at 0.5.
bool ResourceSections::insert_keys(Resource *anim, int64_t track, const Variant &keys, int line) {
    if (keys.get_type() != Variant::DICTIONARY) return r_.fail(line, "Track keys are a dictionary");
    Dictionary d = keys;
    godot::PoolRealArray times, transitions;
    if (!as_reals(d.get(Variant("times")), times)) return r_.fail(line, "Track keys need \"times\"");
    Variant values_v = d.get(Variant("values"));
    if (values_v.get_type() != Variant::ARRAY) return r_.fail(line, "Track keys need \"values\"");
    Array values = values_v;
    bool has_transitions = d.has(Variant("transitions"));
    if (has_transitions && !as_reals(d.get(Variant("transitions")), transitions))
        return r_.fail(line, "Track \"transitions\" are numbers");
    // The lengths must agree before the first key goes in, since the loop indexes each list by the
    // count of times.
    if (values.size() != times.size() || (has_transitions && transitions.size() != times.size()))
        return r_.fail(line, "Track keys: " + std::to_string(times.size()) + " times, " +
                                 std::to_string(values.size()) + " values, " + std::to_string(transitions.size()) +
                                 " transitions");
    if (d.has(Variant("update")) && anim->has_method("value_track_set_update_mode"))
        anim->call(String("value_track_set_update_mode"), Variant(track), d.get(Variant("update")));
    if (!anim->has_method("track_insert_key"))
        return r_.fail(line, std::string(anim->get_class_name()) + " has no method 'track_insert_key'");
    for (int i = 0; i < times.size(); ++i) {
        // Without "transitions" each key gets 1.0.
        double transition = has_transitions ? double(transitions[i]) : 1.0;
        anim->call(String("track_insert_key"), Variant(track), Variant(double(times[i])), values[i], Variant(transition));
    }
    return true;
}

// Hands over the resources in the order they were declared. Clearing the tables drops only their
// extra references; the vector still holds each object. References read after this call would find
// nothing declared.
std::vector<Variant> ResourceSections::take_resources() {
    ext_.clear();
    sub_.clear();
    return std::move(order_);
}

} // namespace eng
