// The output sink of the results Markdown file: lines are gathered in an 8192-byte buffer
// and reach the file in buffer-sized writes. A failed write is kept and reported by close(),
// since emit() has no result.
#pragma once

#include <cstddef>
#include <string>

#include <tl/expected.hpp>

#include "my/output.hpp"

namespace my {

class MarkdownFileSink : public OutputSink {
  public:
    static constexpr std::size_t kBufferSize = 8192;

    // Opens `path` for writing, created (permission bits 0666 less the creation mask) or
    // truncated. Fails with "Cannot create file: " and the system's description.
    static tl::expected<MarkdownFileSink, std::string> create(const std::string& path);

    MarkdownFileSink(MarkdownFileSink&& other) noexcept;
    MarkdownFileSink& operator=(MarkdownFileSink&&) = delete;
    MarkdownFileSink(const MarkdownFileSink&) = delete;
    MarkdownFileSink& operator=(const MarkdownFileSink&) = delete;
    // Writes out what the buffer holds and closes the file; a failure here is ignored.
    ~MarkdownFileSink() override;

    // Appends the line and one line break to the buffer, writing the buffer out whenever
    // it fills up.
    void emit(std::string line) override;

    // Writes out the buffer and closes the file. Fails with "Failed to write to .md file"
    // when this or any earlier write failed. Later emits are dropped.
    tl::expected<void, std::string> close();

  private:
    explicit MarkdownFileSink(int descriptor);
    void append(const char* data, std::size_t size);
    void flush();

    int descriptor_ = -1;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace my
