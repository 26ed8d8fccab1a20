#pragma once
// The sections a text scene and a text resource share: `[ext_resource]` (loaded at once, by path),
// `[sub_resource]` (made here, its property lines applied as they come) and the values
// `ExtResource( N )` / `SubResource( N )` that refer to them.

#include "runtime/Resource.hpp"
#include "runtime/resources/ResourceText.hpp"

#include <map>
#include <string>
#include <vector>

namespace eng {

class ResourceSections {
public:
    // Installs the ExtResource/SubResource hook on the reader.
    explicit ResourceSections(ResourceTextReader &reader);

    bool ext_resource(const TextHeading &h);
    // The new sub-resource, or null (the reader then holds the error).
    Resource *sub_resource(const TextHeading &h);
    // One property line of a resource made from this file.
    bool set_resource_property(Resource *res, const std::string &key, const Variant &value, int line);

    // Every resource the file refers to; the result of the load holds them.
    std::vector<Variant> take_resources();

private:
    ResourceTextReader &r_;
    std::map<int64_t, Variant> ext_, sub_;
    std::vector<Variant> order_;
    // Animation track numbers of the file → the animation's own track indices, per animation.
    std::map<uint64_t, std::map<int64_t, int64_t>> tracks_;

    bool make_value(const std::string &name, const Array &args, Variant &out);
    bool take_id(const TextHeading &h, int64_t &id);
    bool set_track_property(Resource *anim, const std::string &key, const Variant &value, int line);
    bool insert_keys(Resource *anim, int64_t track, const Variant &keys, int line);
};

} // namespace eng
