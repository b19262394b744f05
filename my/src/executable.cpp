#include "my/executable.hpp"

#include <system_error>

namespace my {

std::optional<std::filesystem::path> executable_path() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

std::filesystem::path beside_executable(const std::optional<std::filesystem::path>& executable,
                                        const std::string& name) {
    if (executable) {
        auto beside = executable->parent_path() / name;
        // The link is followed: a dangling one cannot be read, so the working directory's
        // file serves instead.
        std::error_code error;
        if (std::filesystem::exists(beside, error)) return beside;
    }
    return name;
}

}  // namespace my
