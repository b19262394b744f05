// What the programs that draw the README's pictures share: waiting for a window to settle and
// writing its picture.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include <QString>
#include <QTest>
#include <QWidget>

namespace pictures {

// The picture's path from the command line `<program> <picture.png>`, made absolute (a program
// may change the working directory before it draws); nothing, after a usage line on standard
// error, for any other command line.
inline std::optional<std::filesystem::path> picture_path(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <picture.png>\n", argc > 0 ? argv[0] : "picture");
        return std::nullopt;
    }
    return std::filesystem::absolute(argv[1]);
}

// Waits up to five seconds for `ready` (widgets added after a window is shown are laid out
// through queued events), then grabs `window` as it is drawn and writes it as a PNG to
// `picture`, replacing an earlier one. Returns the program's exit status: 0 when the picture
// is written, 1 after a message on standard error when the window did not settle or the file
// could not be written.
inline int save(QWidget& window, const std::function<bool()>& ready,
                const std::filesystem::path& picture) {
    if (!QTest::qWaitFor(ready)) {
        std::fprintf(stderr, "The window did not reach the state to draw.\n");
        return 1;
    }
    std::error_code error;
    std::filesystem::remove(picture, error);
    // Quality 0 is the strongest PNG compression: the pictures are kept in the repository.
    if (!window.grab().save(QString::fromStdString(picture.string()), "PNG", 0)) {
        std::fprintf(stderr, "Cannot write %s\n", picture.c_str());
        return 1;
    }
    return 0;
}

}  // namespace pictures
