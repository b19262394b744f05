// Output sinks: every report of the system is written line by line through OutputSink, so
// one report writer serves the terminal, a file, the windows and the Markdown file alike.
#pragma once

#include <string>

namespace my {

// Receives report lines. A line may itself hold line breaks; the sink treats it as one
// unit and adds exactly one line break after it (where it adds line breaks at all).
// emit reports no failure to the caller.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void emit(std::string line) = 0;
};

}  // namespace my
