// The new files that a signal removes before it ends the process. A writer that builds a file
// under a temporary name (replacing_file.hpp) creates it, and renames or removes it, through
// the calls below, which keep its name in a list that the signal handler reads.
//
// The handler may take no lock and allocate nothing, so the list is a fixed table: it holds
// at most 64 names at once, each shorter than PATH_MAX (4096 bytes). A file created beyond the
// 64th, or at a longer path, is created all the same, but left behind by a signal.
#pragma once

#include <string>

namespace my {

// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT first remove the listed new files, then
// end the process by the same signal with its default action, so whoever started it sees the
// death by that signal (in a shell the status 130, 143, 129 or 131; SIGQUIT dumps core where
// the system is set to). Whichever thread the signal reaches, from its arrival on no thread
// creates, renames or removes a listed file: one about to do so waits silently for the end
// instead. A signal that the process was started with ignored stays ignored. Any other signal
// that ends the process (SIGKILL among them) leaves the new files behind.
void remove_temporary_files_on_signals();

// A file that create_listed_file made: its descriptor, or -1 (errno then says why); and its
// slot in the list, or -1 where the list has no room for it.
struct ListedFile {
    int fd;
    int slot;
};

// Creates a new file at `path`, open for writing only and closed on exec (it fails where
// something is there already), with the mode 0666 less the file-creation mask, and lists its
// name: in one step that a signal finds either done or not begun, so that it never finds a
// file without its name or a name without its file.
ListedFile create_listed_file(const std::string& path);

// Renames the listed file at `path` over `target` (removing it when that fails) and gives its
// slot back, in one step as above; 0, or the rename's error number.
int rename_listed_file(const std::string& path, const std::string& target, int slot);

// Removes the listed file at `path` and gives its slot back, in one step as above.
void remove_listed_file(const std::string& path, int slot);

}  // namespace my
