// The texts of a potentials run that both programs show, and a run whose memory runs out on
// a thread of a parallel pass. The steps themselves are tested through the programs' whole
// outputs (apps/varnel, apps/varnel_gui).
#include "engine/potentials_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "engine_testing/pinned_threads.hpp"
#include "my/string_sink.hpp"
#include "varnel_testing/failing_new.hpp"
#include "varnel_testing/generated_files.hpp"
#include "varnel_testing/memory.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

TEST(SolveFailureText, NamesTheSolveAndKeepsTheSolversMessage) {
    EXPECT_EQ(engine::solve_failure_text("Getting comp head idx"),
              "  [Error] Enable to solve by components Getting comp head idx");
}

// A sink that takes its time with every text, as a terminal may: while the caller's thread
// sends one chunk of a report, the other threads write the next ones.
class SlowSink : public my::StringSink {
  public:
    void emit_texts(std::string_view texts, std::span<const std::size_t> breaks) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        my::StringSink::emit_texts(texts, breaks);
    }
};

// Memory runs out on the threads of a parallel pass only, never on the thread that runs the
// run: the run still ends with its out-of-memory message, never with std::terminate, and
// with its memory back the same run succeeds.
// 6,000 pairs make a ranking report of about 1.5 MB, sent in chunks of 8,192 rows, each
// written into a text that grows to 480 KiB. Nothing else of the run asks for 256 KiB at
// once off the caller's thread: a pair's solve allocates little, and the node and arc lists
// are too short to be made on a thread of their own. So the failing allocation is a chunk's,
// written on a thread of the report's pass.
TEST(RunOutOfMemory, OnAThreadOfAParallelPassEndsWithTheMessage) {
    if (varnel_testing::sanitized) GTEST_SKIP() << "the sanitizer's allocator ends the process";
    const varnel_testing::TempDir folder("potentials_memory_");
    engine::FlowArgs args;
    args.file = folder.write("pairs.dat", varnel_testing::pairs_flow_file(6000));
    const my::AppConfig config;
    std::ostringstream out, err;
    const engine::RunSettings settings{.file_options = true, .out = out, .err = err};
    const engine::PinnedThreads pinned(4);
    tl::expected<void, engine::RunFailure> ran;
    {
        const varnel_testing::FailingAllocations failing(256 << 10,
                                                         varnel_testing::FailingOn::other_threads);
        SlowSink sink;
        ran = engine::run_potentials(args, config, sink, settings);
    }
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().step, engine::RunStep::memory);
    EXPECT_EQ(ran.error().text, "not enough memory for the ranking report: 12000 nodes, 6000 arcs");
    my::StringSink sink;
    const auto again = engine::run_potentials(args, config, sink, settings);
    EXPECT_TRUE(again.has_value()) << again.error().text;
}

}  // namespace
