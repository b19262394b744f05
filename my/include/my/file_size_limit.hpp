// A process that writes past its file-size limit (`ulimit -f`) is killed by SIGXFSZ in the
// middle of the write: no message, a file cut short. Every program of the system ignores the
// signal from its start instead, so the write fails with EFBIG ("File too large (os error
// 27)") and is reported, with the file's name, like a full disk, while the earlier file
// stays whole where it is being replaced (replacing_file.hpp).
#pragma once

namespace my {

// Ignores SIGXFSZ for the whole process; the programs it starts through the process runner
// (process.hpp) get the default action back.
void ignore_file_size_signal();

}  // namespace my
