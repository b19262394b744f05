// The start of every window program: what it makes of SIGINT, SIGTERM and SIGHUP.
#include "window_kit/application.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "my/replacing_file.hpp"
#include "varnel_testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// A window program, started as a desktop starts it, is signalled while it writes an output
// file: the new file is removed, the earlier one stays, and the program ends by the signal.
TEST(Application, ASignalMidWriteRemovesTheNewFileAndEndsTheProgramByIt) {
    const varnel_testing::TempDir dir("application_test_");
    const std::string path = dir.write("picks.cho", "earlier picks\n");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            for (const int reset : {SIGINT, SIGTERM, SIGHUP}) std::signal(reset, SIG_DFL);
            int argc = 1;
            char name[] = "window";
            char* argv[] = {name, nullptr};
            const auto application = window_kit::start_application(argc, argv);
            auto file = my::ReplacingFile::create(path);
            if (!file || !file->write("half of the new picks")) ::_exit(2);
            if (::write(ready[1], "r", 1) != 1) ::_exit(3);
            while (true) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(varnel_testing::entry_count(dir.path()), 2);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(varnel_testing::read_file(path), "earlier picks\n");
        EXPECT_EQ(varnel_testing::entry_count(dir.path()), 1);
    }
}

}  // namespace
