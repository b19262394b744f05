/*
 * Writes markdown lines to a file through a BufferedWriter created with kBufferSize. create opens
 * it, emit adds a line feed to each line and hands it to the writer, and close reports any failure
 * as a formatted message.
 */
#include "my/markdown_file_sink.hpp"

#include <utility>

#include <fmt/format.h>

#include "my/messages.hpp"

namespace my {

tl::expected<MarkdownFileSink, std::string> MarkdownFileSink::create(const std::string& path) {
    auto file = BufferedWriter::create(path, kBufferSize);
    // A creation failure becomes text built from kCannotCreateFile and the system error's message.
    if (!file) return tl::unexpected(fmt::format(kCannotCreateFile, file.error().message()));
    return MarkdownFileSink(std::move(*file));
}

void MarkdownFileSink::emit(std::string line) {
    line.push_back('\n');
    file_.write(line);
}

tl::expected<void, std::string> MarkdownFileSink::close() {
    if (auto closed = file_.close(); !closed) {
        return tl::unexpected(fmt::format(kMarkdownWriteFailed, closed.error().message()));
    }
    return {};
}

}  // namespace my
