#pragma once
// Files for the data pack's tests: whole-file reads and writes, and a fresh temporary folder.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace test_files {

inline std::string read_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A new folder under the system's temporary folder, named from the prefix; "" when none can be made.
inline std::string make_temp_dir(const std::string &prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

} // namespace test_files
