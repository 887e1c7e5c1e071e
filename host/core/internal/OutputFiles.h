#pragma once

#include <string>
#include <vector>

namespace zvr {
namespace internal {

/// One file to write: where, and its whole contents.
struct OutputFile {
  std::string path;
  std::string bytes;
};

/// Writes every file whole, or none of them: each regular file (new or existing) is written to a
/// temporary beside it and synced; only when every temporary is complete are they renamed into
/// place, and when a rename fails the files already replaced get their old contents back (the
/// originals are kept aside until the end). A rewritten file keeps its owner, group and mode. A
/// destination that is a symbolic link is written through to the file it names (the link stays).
/// A FIFO or character device (a pipe, /dev/stdout, /dev/null) is written in place after the
/// regular files are in place, never replaced; if that write fails the regular files are rolled
/// back too, though bytes already taken by a device cannot be. Any other kind of destination (a
/// folder, a socket, a block device) and a file named twice are refused before anything is written.
///
/// Returns false with "PATH: reason" in `error`, the reason the system's (strerror: "No space
/// left on device", "Broken pipe", "Permission denied"). A closed pipe is reported, not raised
/// as SIGPIPE. Linear in the total size of the files.
bool writeOutputFiles(const std::vector<OutputFile>& files, std::string& error);

/// Whether `a` and `b` name the same existing file (links resolved; same device and inode).
/// False when either does not exist.
bool isSameFile(const std::string& a, const std::string& b);

} // namespace internal
} // namespace zvr
