// Comma-separated lists as the flow reader meets them: node names and flows, read in place
// without cutting the list into texts of their own, and a long list shared out over threads
// in runs of whole pieces, each job writing only its own slice of a result allocated
// beforehand, so that no job waits for another.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "parallel.hpp"

namespace engine {

// The piece of a list that starts at `p`: up to the next comma or `end`. `p` moves past the
// comma, or to `end` after the last piece.
inline std::string_view next_piece(const char*& p, const char* end) {
    const char* start = p;
    while (p != end && *p != ',') ++p;
    const std::string_view piece(start, static_cast<std::size_t>(p - start));
    if (p != end) ++p;
    return piece;
}

// A comma-separated list cut into runs of whole pieces, one per job, each run's pieces counted
// by its own job (a long list takes a while to scan). The runs are views of the list's text.
class CommaList {
  public:
    CommaList() = default;

    explicit CommaList(std::string_view text) : text_(text) {
        const std::size_t jobs = jobs_for(text.size());
        runs_.reserve(jobs);
        std::size_t start = 0;
        for (std::size_t job = 1; job < jobs; ++job) {
            const std::size_t comma = text.find(',', std::max(start, job * text.size() / jobs));
            if (comma == std::string_view::npos) break;
            runs_.push_back(Run{text.substr(start, comma - start), 0});
            start = comma + 1;
        }
        runs_.push_back(Run{text.substr(start), 0});
        std::atomic<bool> blanks = false;
        run_jobs(runs_.size(), [&](std::size_t r) {
            // One pass counts the commas and looks for the characters a list drops.
            std::size_t commas = 0;
            bool blank = false;
            for (const char c : runs_[r].text) {
                commas += c == ',';
                blank |= c == ' ' || c == '\r' || c == '\n';
            }
            runs_[r].first = commas + 1;
            if (blank) blanks = true;
        });
        for (Run& run : runs_) size_ += std::exchange(run.first, size_);
        has_blanks_ = blanks;
    }

    // The number of pieces: one more than the commas; none in a list never given.
    std::size_t size() const { return size_; }
    // Whether the text holds a blank, a carriage return or a line feed.
    bool has_blanks() const { return has_blanks_; }

    std::size_t runs() const { return runs_.size(); }
    std::string_view run(std::size_t r) const { return runs_[r].text; }
    // The position in the list of the first piece of run `r`; first(runs()) is size().
    std::size_t first(std::size_t r) const { return r < runs_.size() ? runs_[r].first : size_; }

    // Where the piece at `position` starts, found from the run that holds it.
    const char* piece_start(std::size_t position) const {
        const auto after =
            std::upper_bound(runs_.begin(), runs_.end(), position,
                             [](std::size_t p, const Run& run) { return p < run.first; });
        const Run& run = *(after - 1);
        const char* p = run.text.data();
        for (std::size_t commas = position - run.first; commas > 0; ++p) commas -= *p == ',';
        return p;
    }

    const char* end() const { return text_.data() + text_.size(); }

    // The piece at `position`, which the list must hold.
    std::string_view piece(std::size_t position) const {
        const char* p = piece_start(position);
        return next_piece(p, end());
    }

  private:
    struct Run {
        std::string_view text;
        // The position in the list of its first piece.
        std::size_t first;
    };

    std::string_view text_;
    std::vector<Run> runs_;
    std::size_t size_ = 0;
    bool has_blanks_ = false;
};

}  // namespace engine
