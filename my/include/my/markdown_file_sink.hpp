// The output sink of the results Markdown file: lines are gathered in an 8192-byte buffer
// and reach the file in buffer-sized writes. A failed write is kept and reported by close(),
// since emit() has no result. The file replaces the one at its path whole when close()
// succeeds; a sink destroyed without close(), or whose writes failed, leaves the earlier file,
// unless that file is written in place (replacing_file.hpp says when).
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include <tl/expected.hpp>

#include "my/buffered_writer.hpp"
#include "my/output.hpp"

namespace my {

class MarkdownFileSink : public OutputSink {
  public:
    static constexpr std::size_t kBufferSize = BufferedWriter::kFileCapacity;

    // Starts the file that is to replace the one at `path`. Fails with "Cannot create file: "
    // and the message() of the error ReplacingFile::create gives, which names the path.
    static tl::expected<MarkdownFileSink, std::string> create(const std::string& path);

    // Appends the line and one line break to the buffer, writing the buffer out whenever
    // it fills up.
    void emit(std::string line) override;

    // Writes out the buffer and puts the file in place. Fails with "Failed to write to .md
    // file: " and the message() of the error, which names the path, when this or any earlier
    // write, or the replacing, failed. Later emits are dropped.
    tl::expected<void, std::string> close();

  private:
    explicit MarkdownFileSink(BufferedWriter file) : file_(std::move(file)) {}

    BufferedWriter file_;
};

}  // namespace my
