#include "my/markdown_file_sink.hpp"

#include <utility>

namespace my {

tl::expected<MarkdownFileSink, std::string> MarkdownFileSink::create(const std::string& path) {
    auto file = BufferedWriter::create(path, kBufferSize);
    if (!file) return tl::unexpected("Cannot create file: " + file.error());
    return MarkdownFileSink(std::move(*file));
}

void MarkdownFileSink::emit(std::string line) {
    line.push_back('\n');
    file_.write(line);
}

tl::expected<void, std::string> MarkdownFileSink::close() {
    if (!file_.close()) return tl::unexpected(std::string("Failed to write to .md file"));
    return {};
}

}  // namespace my
