// Where a window program finds the file it starts from: beside its own executable first,
// else in the working directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace my {

// The running program's own path, or nothing when the system does not tell it.
std::optional<std::filesystem::path> executable_path();

// `name` in the folder of `executable` when anything exists there (a link counts when what
// it leads to exists), else the plain relative `name`: the working directory's file.
std::filesystem::path beside_executable(const std::optional<std::filesystem::path>& executable,
                                        const std::string& name);

}  // namespace my
