// Output sinks: every report of the system is written line by line through OutputSink, so
// one report writer serves the terminal, a file, the windows and the Markdown file alike.
#pragma once

#include <iostream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "my/files.hpp"
#include "my/replacing_file.hpp"

namespace my {

// Receives report lines. A line may itself hold line breaks; the sink treats it as one
// unit and adds exactly one line break after it (where it adds line breaks at all).
// emit reports no failure to the caller.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void emit(std::string line) = 0;
    // Receives many texts at once, each as emit would receive it: `texts` holds them in order,
    // each followed by one line break, the k-th ending at the break at position breaks[k]. A
    // report of many small parts is sent in a few large texts instead of several texts per
    // part; by default the texts are emitted one by one.
    virtual void emit_texts(std::string_view texts, std::span<const std::size_t> breaks);
};

// Writes each line and a line break to a file it owns, straight to the operating system
// (no buffer in the program). The file replaces the one at its path whole when close()
// succeeds; until then, and when a write failed, the path keeps its earlier file, unless
// that file is written in place (replacing_file.hpp says when).
//
// emit never fails towards its caller, as every sink; a failed write (a full disk) is
// remembered instead, the next emit tries again, and status() or close() tells the caller
// that the file would be shorter than the report.
class FileSink final : public OutputSink {
  public:
    // Starts the file that is to replace the one at `path`; folders are not created. Fails
    // with "Cannot create file: " followed by the message() of the error ReplacingFile::create
    // gives (a missing folder, a denied permission, a path that is no regular file).
    static tl::expected<FileSink, std::string> create(const std::string& path);

    // Writes the line, then one line break; when the line itself cannot be written its line
    // break is not written either.
    void emit(std::string line) override;
    // Writes the texts as one.
    void emit_texts(std::string_view texts, std::span<const std::size_t> breaks) override;

    // Nothing while every write succeeded; otherwise the error of the first failed write,
    // naming the file's path.
    tl::expected<void, SystemError> status() const;

    // When every write succeeded, puts the file in place of the one at its path and returns
    // nothing, or the error when closing or renaming fails; otherwise removes it and returns
    // status(). The sink writes nothing after it. A sink destroyed without close() leaves the
    // path's earlier file.
    tl::expected<void, SystemError> close();

  private:
    explicit FileSink(ReplacingFile file) : file_(std::move(file)) {}
    void write(std::string_view text);

    ReplacingFile file_;
    std::optional<SystemError> first_error_;
};

// Prints each line and a line break on the program's standard output stream, `out`
// (std::cout unless the program gives its own). Lines are not flushed one by one: the stream
// buffers them, and its owner checks it for a failed write (my::write_error).
class StdoutSink final : public OutputSink {
  public:
    explicit StdoutSink(std::ostream& out = std::cout) : out_(out) {}
    void emit(std::string line) override;
    void emit_texts(std::string_view texts, std::span<const std::size_t> breaks) override;

  private:
    std::ostream& out_;
};

// Keeps the lines in memory, for a window that lists them: each emitted text becomes one
// entry of `lines` as it is, with no line break added (a text with line breaks stays one).
class VecSink final : public OutputSink {
  public:
    void emit(std::string line) override;

    std::vector<std::string> lines;
};

// Writes all of `data` to the open file descriptor `fd`, resuming after partial writes and
// interrupted calls. Fails with the error of the failed write, which names no path.
tl::expected<void, SystemError> write_all(int fd, std::string_view data);

}  // namespace my
