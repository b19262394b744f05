// The picture of a window, left in the build tree for the eye.
#pragma once

#include <filesystem>
#include <system_error>

#include <QString>
#include <QWidget>

namespace varnel_testing {

// Grabs `window` as it is drawn now and writes it as a PNG to `picture`, making its folder and
// replacing an earlier picture. True when the file is written and not empty.
inline bool write_screenshot(QWidget& window, const std::filesystem::path& picture) {
    std::error_code error;
    std::filesystem::create_directories(picture.parent_path(), error);
    std::filesystem::remove(picture, error);
    if (!window.grab().save(QString::fromStdString(picture.string()), "PNG")) return false;
    const auto size = std::filesystem::file_size(picture, error);
    return !error && size > 0;
}

}  // namespace varnel_testing
