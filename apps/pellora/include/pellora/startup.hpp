// Everything the picker reads before its window opens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "pellora/config.hpp"

namespace pellora {

struct Startup {
    PathsConfig paths;
    std::vector<std::string> names;
    std::filesystem::path base_dir;
};

// Finds "rovude.config" (beside `executable` first, else in the working directory), reads
// it and the names file. Fails with the message the program prints before ending with
// status 1.
tl::expected<Startup, std::string> start_up(const std::optional<std::filesystem::path>& executable);

}  // namespace pellora
