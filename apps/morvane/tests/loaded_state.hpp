// What the tests of the window state share: the folder of their tables and a state with a
// copy of a table loaded.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "morvane/morvane.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace morvane {

inline const std::filesystem::path kData = TEST_DATA_DIR;

// An include map as the state holds it: name to included.
using Included = std::unordered_map<std::string, bool>;

// A state with a copy of `file` loaded, so that runs may write beside it.
struct Loaded {
    varnel_testing::TempDir dir{"morvane_state_"};
    Morvane state;
    std::string path;

    explicit Loaded(const std::filesystem::path& file) {
        path = varnel_testing::copy_into(dir, file);
        state.load_file(path);
    }
};

}  // namespace morvane
