/*
 * Sends output lines to a file, to standard output or to an in-memory list. OutputSink::emit_texts
 * splits a block at the given break positions and emits each piece, while FileSink and StdoutSink
 * write the block whole and ignore the breaks. FileSink keeps only the first write error; close
 * then commits the replacing file or, after an error, discards it, and reports that first error.
 */
#include "my/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "my/messages.hpp"

namespace my {

// write may take only part of the data, so the loop resumes after the bytes written. An
// interrupted call is retried, and any other failure returns errno with no path.
tl::expected<void, SystemError> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(SystemError{errno, {}});
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

void OutputSink::emit_texts(std::string_view texts, std::span<const std::size_t> breaks) {
    std::size_t start = 0;
    // Each break is the index of a separator character, which is skipped, and text after the last
    // break is not emitted. For example, "ab\ncd\n" with breaks {2, 5} emits "ab" and then "cd".
    for (const std::size_t end : breaks) {
        emit(std::string(texts.substr(start, end - start)));
        start = end + 1;
    }
}

tl::expected<FileSink, std::string> FileSink::create(const std::string& path) {
    auto file = ReplacingFile::create(path);
    if (!file) return tl::unexpected(fmt::format(kCannotCreateFile, file.error().message()));
    return FileSink(std::move(*file));
}

void FileSink::emit(std::string line) {
    // One write for the line and its break, so a line that fails leaves no stray break.
    line.push_back('\n');
    write(line);
}

void FileSink::emit_texts(std::string_view texts, std::span<const std::size_t> /*breaks*/) {
    write(texts);
}

void FileSink::write(std::string_view text) {
    // Once the file is committed or discarded its descriptor is below zero, and further writes are
    // dropped silently.
    if (file_.fd() < 0) return;
    if (auto written = file_.write(text); !written && !first_error_) {
        first_error_ = std::move(written.error());
    }
}

tl::expected<void, SystemError> FileSink::status() const {
    if (first_error_) return tl::unexpected(*first_error_);
    return {};
}

tl::expected<void, SystemError> FileSink::close() {
    file_.finish(first_error_);
    return status();
}

void StdoutSink::emit(std::string line) {
    line.push_back('\n');
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void StdoutSink::emit_texts(std::string_view texts, std::span<const std::size_t> /*breaks*/) {
    out_.write(texts.data(), static_cast<std::streamsize>(texts.size()));
}

void VecSink::emit(std::string line) { lines.push_back(std::move(line)); }

}  // namespace my
