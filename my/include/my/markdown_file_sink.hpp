// The output sink of the results Markdown file: lines are gathered in an 8192-byte buffer
// and reach the file in buffer-sized writes. A failed write is kept and reported by close(),
// since emit() has no result; destroying the sink writes out the rest and closes the file,
// ignoring a failure there.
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

    // Opens `path` for writing, created (permission bits 0666 less the creation mask) or
    // truncated. Fails with "Cannot create file: ", the path, ": " and the
    // system's description.
    static tl::expected<MarkdownFileSink, std::string> create(const std::string& path);

    // Appends the line and one line break to the buffer, writing the buffer out whenever
    // it fills up.
    void emit(std::string line) override;

    // Writes out the buffer and closes the file. Fails with "Failed to write to .md file"
    // when this or any earlier write failed. Later emits are dropped.
    tl::expected<void, std::string> close();

  private:
    explicit MarkdownFileSink(BufferedWriter file) : file_(std::move(file)) {}

    BufferedWriter file_;
};

}  // namespace my
