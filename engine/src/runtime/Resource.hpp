#pragma once
// Resources: reference-counted objects that may come from a res:// path.

#include "runtime/Object.hpp"

namespace eng {

class Resource : public Reference {
    ENG_CLASS(Resource, Reference)
public:
    String get_path() const { return path_; }
    void set_path(const String &path) { path_ = path; }
    String get_name() const { return name_; }
    void set_name(const String &name) { name_ = name; }

private:
    String path_;
    String name_;
};

} // namespace eng
