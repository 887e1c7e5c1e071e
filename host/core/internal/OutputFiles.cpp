#include "host/core/internal/OutputFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zvr {
namespace internal {

namespace {

std::string failure(const std::string& path, int code) { return path + ": " + std::strerror(code); }

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The file a write to `path` lands in: links followed (a dangling one names the file it would
/// create), the folder made absolute so that two spellings of one new file compare equal.
bool resolveTarget(const std::string& path, std::string& target, std::string& error) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat entry;
    if (::lstat(current.c_str(), &entry) != 0) {
      if (errno != ENOENT) {
        error = failure(path, errno);
        return false;
      }
      break;
    }
    if (!S_ISLNK(entry.st_mode)) break;
    std::string to(PATH_MAX, '\0');
    const ssize_t length = ::readlink(current.c_str(), &to[0], to.size());
    if (length < 0) {
      error = failure(path, errno);
      return false;
    }
    to.resize(static_cast<size_t>(length));
    current = !to.empty() && to[0] == '/' ? to : folderOf(current) + "/" + to;
    if (depth == 39) {
      error = failure(path, ELOOP);
      return false;
    }
  }
  char* folder = ::realpath(folderOf(current).c_str(), nullptr);
  if (folder == nullptr) {
    error = failure(path, errno);
    return false;
  }
  target = std::string(folder) + (std::strcmp(folder, "/") == 0 ? "" : "/") + nameOf(current);
  std::free(folder);
  return true;
}

/// Writes all of `bytes` to `fd`; 0 or the errno of the failure.
int writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

/// While alive, a write to a closed pipe fails with EPIPE instead of killing the process; a
/// SIGPIPE raised meanwhile is taken off this thread before the old mask comes back.
class SigpipeBlock {
public:
  SigpipeBlock() {
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  }
  ~SigpipeBlock() {
    sigset_t pending;
    sigpending(&pending);
    if (!alreadyPending && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
  sigset_t pipeOnly, previous;
  bool alreadyPending = false;
};

/// A name beside `target` that no file has yet, for a temporary or a kept original.
std::string asideName(const std::string& target, const char* role, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return folderOf(target) + "/." + nameOf(target) + "." + role + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + "-" + std::to_string((now.tv_nsec + attempt) % 1000000);
}

/// One destination as planned, then staged and committed.
struct Destination {
  const OutputFile* file = nullptr;
  std::string target;          // where the bytes land (links followed)
  bool inPlace = false;        // a FIFO or character device: written to, never replaced
  bool existed = false;        // a regular file was there before
  struct stat before {};       // its owner and mode
  std::string temporary;       // the staged copy, until renamed
  std::string kept;            // the original while the call runs
  bool keptIsLink = false;     // `kept` is a second link (the original also stays in place)
  bool committed = false;
};

bool plan(const OutputFile& file, Destination& out, std::string& error) {
  out.file = &file;
  if (file.path.empty()) {
    error = "an output file needs a name";
    return false;
  }
  struct stat status;
  const bool exists = ::stat(file.path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) {
    error = failure(file.path, errno);
    return false;
  }
  if (exists) {
    // /dev/stdout and the like name an open descriptor, not a place in a folder: the bytes go
    // to that descriptor's file, whatever it is.
    const bool descriptor = file.path.compare(0, 8, "/dev/fd/") == 0 || file.path.compare(0, 8, "/dev/std") == 0 ||
                            file.path.compare(0, 6, "/proc/") == 0;
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || (descriptor && S_ISREG(status.st_mode))) {
      out.inPlace = true;
      out.target = file.path;
      out.before = status;
      return true;
    }
    if (S_ISDIR(status.st_mode)) {
      error = failure(file.path, EISDIR);
      return false;
    }
    if (!S_ISREG(status.st_mode)) {
      error = file.path + ": not a regular file, FIFO or character device";
      return false;
    }
    out.existed = true;
    out.before = status;
  }
  return resolveTarget(file.path, out.target, error);
}

bool sameDestination(const Destination& a, const Destination& b) {
  if (a.existed || a.inPlace) return (b.existed || b.inPlace) && a.before.st_dev == b.before.st_dev && a.before.st_ino == b.before.st_ino;
  return !b.existed && !b.inPlace && a.target == b.target;
}

/// Writes the temporary of a regular destination, with the old file's owner and mode, synced.
bool stage(Destination& d, std::string& error) {
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    d.temporary = asideName(d.target, "new", attempt);
    // 0666: the process's umask decides a new file's mode, as for any file it creates.
    fd = ::open(d.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = failure(d.file->path, errno);
    d.temporary.clear();
    return false;
  }
  int code = writeAll(fd, d.file->bytes);
  if (code == 0 && d.existed) {
    // As root the owner comes back exactly; otherwise the group is kept when the user is in it.
    if (::fchown(fd, d.before.st_uid, d.before.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), d.before.st_gid);
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd, d.before.st_mode & 07777) != 0) code = errno;
  }
  if (code == 0 && ::fsync(fd) != 0) code = errno;
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) {
    error = failure(d.file->path, code);
    return false;
  }
  return true;
}

/// Puts the temporary in place, keeping the original aside until the call ends.
bool commit(Destination& d, std::string& error) {
  if (d.existed) {
    for (unsigned attempt = 0; d.kept.empty() && attempt < 100; ++attempt) {
      const std::string name = asideName(d.target, "old", attempt);
      if (::link(d.target.c_str(), name.c_str()) == 0) {
        d.kept = name;
        d.keptIsLink = true;
      } else if (errno != EEXIST) {
        // A file system without hard links: the original moves aside for the moment of the rename.
        if (::rename(d.target.c_str(), name.c_str()) != 0) {
          error = failure(d.file->path, errno);
          return false;
        }
        d.kept = name;
      }
    }
    if (d.kept.empty()) {
      error = failure(d.file->path, EEXIST);
      return false;
    }
  }
  if (::rename(d.temporary.c_str(), d.target.c_str()) != 0) {
    error = failure(d.file->path, errno);
    return false;
  }
  d.temporary.clear();
  d.committed = true;
  return true;
}

bool writeInPlace(const Destination& d, std::string& error) {
  SigpipeBlock block;
  int fd;
  do
    fd = ::open(d.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = failure(d.file->path, errno);
    return false;
  }
  int code = writeAll(fd, d.file->bytes);
  if (::close(fd) != 0 && code == 0 && errno != EINTR) code = errno;
  if (code != 0) {
    error = failure(d.file->path, code);
    return false;
  }
  return true;
}

/// Undoes whatever the call did to the regular destinations.
void rollBack(std::vector<Destination>& destinations) {
  for (auto it = destinations.rbegin(); it != destinations.rend(); ++it) {
    Destination& d = *it;
    if (!d.temporary.empty()) ::unlink(d.temporary.c_str());
    if (d.committed && !d.existed) ::unlink(d.target.c_str());
    if (!d.kept.empty() && (d.committed || !d.keptIsLink))
      ::rename(d.kept.c_str(), d.target.c_str());
    else if (!d.kept.empty())
      ::unlink(d.kept.c_str());
  }
}

void syncFolder(const std::string& path) {
  const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

} // namespace

bool writeOutputFiles(const std::vector<OutputFile>& files, std::string& error) {
  std::vector<Destination> destinations(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    if (!plan(files[i], destinations[i], error)) return false;
    for (size_t j = 0; j < i; ++j)
      if (sameDestination(destinations[j], destinations[i])) {
        error = files[i].path + ": named twice among the files to write (as " + files[j].path + ")";
        return false;
      }
  }
  for (Destination& d : destinations)
    if (!d.inPlace && !stage(d, error)) {
      rollBack(destinations);
      return false;
    }
  for (Destination& d : destinations)
    if (!d.inPlace && !commit(d, error)) {
      rollBack(destinations);
      return false;
    }
  for (Destination& d : destinations)
    if (d.inPlace && !writeInPlace(d, error)) {
      rollBack(destinations);
      return false;
    }
  for (Destination& d : destinations) {
    if (!d.kept.empty()) ::unlink(d.kept.c_str());
    if (!d.inPlace) syncFolder(d.target);
  }
  return true;
}

bool isSameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace internal
} // namespace zvr
