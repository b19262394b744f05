/*
 * Checks the text written for saved entries: each entry names three people by index into names and
 * gives three counts, and the file adds a header line listing every name.
 */
#include "pellora/entries.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellora {
namespace {

const std::vector<std::string> names{"Anna", "Bob", "Cara", "Dan"};

TEST(Entries, FileTextHasTheHeaderThenOneLinePerEntry) {
    struct Case {
        std::vector<SavedEntry> entries;
        std::string saved;
        std::string file;
    };
    // With no entries the saved text is a lone line feed, so the file is the header followed by an
    // empty line.
    const Case cases[] = {
        {{}, "\n", "name = Vazude.Anna,Bob,Cara,Dan\n\n"},
        {{{0, 1, 2, 2, 1, 1}},
         "Anna:Bob:Cara = 2:1:1 ;\n",
         "name = Vazude.Anna,Bob,Cara,Dan\nAnna:Bob:Cara = 2:1:1 ;\n"},
        {{{0, 1, 2, 2, 1, 1}, {1, 2, 3, 1000, 0, 0}},
         "Anna:Bob:Cara = 2:1:1 ;\nBob:Cara:Dan = 1000:0:0 ;\n",
         "name = Vazude.Anna,Bob,Cara,Dan\nAnna:Bob:Cara = 2:1:1 ;\nBob:Cara:Dan = 1000:0:0 ;\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saved_entries_text(names, c.entries), c.saved);
        EXPECT_EQ(entries_file_text(names, c.entries), c.file);
    }
}

}  // namespace
}  // namespace pellora
