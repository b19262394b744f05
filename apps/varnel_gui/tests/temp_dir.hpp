// A fresh folder that a test works in: created empty, made the working directory, and
// removed with everything in it when the test ends (the old working directory restored).
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace varnel_gui::testing {

class TempWorkDir {
  public:
    TempWorkDir() : previous_(std::filesystem::current_path()) {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("varnel_gui_test_" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;
    ~TempWorkDir() {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    // Writes `text` to `name` inside the folder and returns its full path.
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Copies the test data file `name` into the folder and returns its full path.
    std::filesystem::path copy_data(const std::string& name) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::copy_file(std::filesystem::path(TEST_DATA_DIR) / name, file);
        return file;
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The whole content of a text file.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace varnel_gui::testing
