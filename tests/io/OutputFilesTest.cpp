// The all-or-nothing writer of output files: staging, rollback, kept owner and mode, special
// destinations (devices, FIFOs, links) and the system's reasons for failures.
#include "host/core/internal/OutputFiles.h"

#include "host/core/Graph.h"
#include "host/core/GraphExport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using zvr::internal::isSameFile;
using zvr::internal::OutputFile;
using zvr::internal::writeOutputFiles;

namespace {

/// Sets or clears the immutable flag (which stops even root from replacing the file); false where
/// the file system or the process's capabilities do not allow it.
bool setImmutable(const std::string& path, bool on) {
  // A read-only descriptor is enough, because the flags are changed through ioctl and not by
  // writing to the file. A path that does not exist gives false here, which is what TearDown meets
  // in the tests that make no fixed.csv.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first so that the other ones survive the write below. If this read
  // fails, done is false and the second ioctl is not made.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// Gives each test its own folder under /tmp and removes it afterwards. Tests build paths with
// path(), prepare files with put(), and compare contents() and entries() after the write, so
// leftovers show as well as wrong bytes.
class OutputFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zavora-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    ::chmod((folder + "/locked").c_str(), 0755);
    // Has to come before the removal, since an immutable file cannot be deleted even by root.
    // TearDown also runs after a failed assertion or a skip, so the flag is cleared then too.
    setImmutable(folder + "/fixed.csv", false);
    std::system(("rm -rf '" + folder + "'").c_str());
  }
  std::string path(const std::string& name) const { return folder + "/" + name; }
  static void put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  // A file that cannot be opened gives an empty string. On a FIFO the open waits for a writer, and
  // the read ends when the last writer closes.
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /// Every entry of the folder: no temporary or kept original may stay behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      ::closedir(d);
    }
    // readdir gives no fixed order, so the names are sorted to compare with literal lists, which
    // must be written in sorted order too.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string folder;
};

TEST_F(OutputFilesTest, WritesNewAndExistingFilesTogether) {
  put(path("edges.csv"), "old edges");
  std::string error;
  ASSERT_TRUE(writeOutputFiles({{path("edges.csv"), "new edges"}, {path("edges.nodes.csv"), "nodes"}}, error)) << error;
  EXPECT_EQ(contents(path("edges.csv")), "new edges");
  EXPECT_EQ(contents(path("edges.nodes.csv")), "nodes");
  EXPECT_EQ(entries(), (std::vector<std::string>{"edges.csv", "edges.nodes.csv"}));
}

TEST_F(OutputFilesTest, NewFileTakesTheUmaskMode) {
  // The umask belongs to the whole process, so it is set to a known value here and put back after
  // the write. With 022, the usual 0666 for new files becomes 0644.
  const mode_t old = ::umask(022);
  std::string error;
  ASSERT_TRUE(writeOutputFiles({{path("new.dot"), "x"}}, error)) << error;
  ::umask(old);
  struct stat s;
  ASSERT_EQ(::stat(path("new.dot").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0644u);
}

TEST_F(OutputFilesTest, RewrittenFileKeepsOwnerAndMode) {
  put(path("g.dot"), "old");
  ASSERT_EQ(::chmod(path("g.dot").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  // As root, give the file away first: a rewrite by root must not take it over.
  const uid_t owner = root ? 4321 : ::geteuid();
  // An ordinary user cannot give a file away, so without root the test only checks that the user's
  // own ids stay.
  const gid_t group = root ? 4322 : ::getegid();
  if (root) {
    ASSERT_EQ(::chown(path("g.dot").c_str(), owner, group), 0);
  }
  std::string error;
  ASSERT_TRUE(writeOutputFiles({{path("g.dot"), "new"}}, error)) << error;
  struct stat s;
  ASSERT_EQ(::stat(path("g.dot").c_str(), &s), 0);
  // 0640 differs from the 0644 that a new file gets under a 022 umask, so a mode taken afresh
  // instead of copied would show.
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  EXPECT_EQ(s.st_uid, owner);
  EXPECT_EQ(s.st_gid, group);
  EXPECT_EQ(contents(path("g.dot")), "new");
}

TEST_F(OutputFilesTest, LinkIsWrittenThroughAndStaysALink) {
  put(path("target.dot"), "old");
  // A relative link target counts from the link's own folder, not from the working directory, so
  // the writer has to resolve it there.
  ASSERT_EQ(::symlink("target.dot", path("link.dot").c_str()), 0);
  ASSERT_EQ(::symlink("missing.dot", path("dangling.dot").c_str()), 0);
  std::string error;
  ASSERT_TRUE(writeOutputFiles({{path("link.dot"), "through"}, {path("dangling.dot"), "created"}}, error)) << error;
  struct stat s;
  // lstat looks at the link itself. stat would follow it and report a regular file whether or not
  // the link had been replaced.
  ASSERT_EQ(::lstat(path("link.dot").c_str(), &s), 0);
  EXPECT_TRUE(S_ISLNK(s.st_mode));
  ASSERT_EQ(::lstat(path("dangling.dot").c_str(), &s), 0);
  EXPECT_TRUE(S_ISLNK(s.st_mode));
  EXPECT_EQ(contents(path("target.dot")), "through");
  EXPECT_EQ(contents(path("missing.dot")), "created");
}

TEST_F(OutputFilesTest, FifoIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs its
  // own thread, started before the write.
  std::thread reader([&] { received = contents(path("pipe")); });
  std::string error;
  // 200000 bytes are more than a Linux pipe holds by default (65536), so the data cannot go
  // through in one piece before the reader has taken some.
  const bool written = writeOutputFiles({{path("pipe"), std::string(200000, 'g')}}, error);
  // Joined before the first ASSERT: a failed one returns at once, and destroying a thread that is
  // still joinable ends the whole process.
  reader.join();
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(received, std::string(200000, 'g'));
  struct stat s;
  ASSERT_EQ(::lstat(path("pipe").c_str(), &s), 0);
  EXPECT_TRUE(S_ISFIFO(s.st_mode));
}

TEST_F(OutputFilesTest, ClosedPipeIsAnErrorNotASignal) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  std::string error;
  // The read end is already closed, so writing raises SIGPIPE, whose default action would kill the
  // test program. The path /dev/fd/N names the descriptor that is still open.
  EXPECT_FALSE(writeOutputFiles({{"/dev/fd/" + std::to_string(ends[1]), "bytes"}}, error));
  ::close(ends[1]);
  EXPECT_NE(error.find(": Broken pipe"), std::string::npos) << error;
}

TEST_F(OutputFilesTest, DevNullStaysADevice) {
  std::string error;
  ASSERT_TRUE(writeOutputFiles({{"/dev/null", "discarded"}}, error)) << error;
  struct stat s;
  ASSERT_EQ(::stat("/dev/null", &s), 0);
  // Replacing the path by a rename, as root could do, would leave a regular file here instead of
  // the character device.
  EXPECT_TRUE(S_ISCHR(s.st_mode));
}

// A device that fails after the regular files are in place: they get their old contents back,
// and nothing of the call stays in the folder.
TEST_F(OutputFilesTest, FullDeviceRollsTheOthersBack) {
  put(path("edges.csv"), "old edges");
  std::string error;
  // Covers a file to restore, a file to remove again and a device whose writes fail with "no space
  // left".
  EXPECT_FALSE(writeOutputFiles({{path("edges.csv"), "new edges"}, {path("created.csv"), "x"}, {"/dev/full", "nodes"}}, error));
  EXPECT_EQ(error, "/dev/full: No space left on device");
  EXPECT_EQ(contents(path("edges.csv")), "old edges");
  EXPECT_EQ(entries(), std::vector<std::string>{"edges.csv"});
}

// The second file cannot be replaced (it is immutable) once the first is in place: the first
// gets its old contents back.
TEST_F(OutputFilesTest, FailedSecondRenameRollsTheFirstBack) {
  put(path("edges.csv"), "old edges");
  put(path("fixed.csv"), "old nodes");
  // Set up before any write, and skipped where the flag cannot be set, as the rename would then
  // succeed.
  if (!setImmutable(path("fixed.csv"), true)) GTEST_SKIP() << "no immutable files here";
  std::string error;
  EXPECT_FALSE(writeOutputFiles({{path("edges.csv"), "new edges"}, {path("fixed.csv"), "new nodes"}}, error));
  EXPECT_EQ(error, path("fixed.csv") + ": Operation not permitted");
  EXPECT_EQ(contents(path("edges.csv")), "old edges");
  EXPECT_EQ(contents(path("fixed.csv")), "old nodes");
  EXPECT_EQ(entries(), (std::vector<std::string>{"edges.csv", "fixed.csv"}));
}

// The second file cannot be staged (its folder is closed to the user): nothing is written.
TEST_F(OutputFilesTest, UnwritableSecondFolderWritesNothing) {
  // Root is not bound by the 0555 mode used below, so the failure could not be brought about.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  ASSERT_EQ(::mkdir(path("locked").c_str(), 0555), 0);
  put(path("edges.csv"), "old edges");
  std::string error;
  EXPECT_FALSE(writeOutputFiles({{path("edges.csv"), "new"}, {path("locked/nodes.csv"), "nodes"}}, error));
  EXPECT_EQ(error, path("locked/nodes.csv") + ": Permission denied");
  EXPECT_EQ(contents(path("edges.csv")), "old edges");
  EXPECT_EQ(entries(), (std::vector<std::string>{"edges.csv", "locked"}));
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> paths; // relative to the test folder unless absolute
  const char* reason;             // the error after "PATH: "
};

// Takes WithParamInterface and not TestWithParam, which would bring in a second ::testing::Test
// base beside the fixture's.
class RefusedDestinationTest : public OutputFilesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDestinationTest, RefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
  put(path("kept.csv"), "old");
  ASSERT_EQ(::symlink("kept.csv", path("alias.csv").c_str()), 0);
  std::vector<OutputFile> files;
  // A leading slash marks an absolute path, which is used as it stands.
  for (const std::string& p : GetParam().paths) files.push_back({p[0] == '/' ? p : path(p), "new"});
  std::string error;
  EXPECT_FALSE(writeOutputFiles(files, error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(contents(path("kept.csv")), "old");
  // The exact list also proves that new.csv was not created in the case that names it twice.
  EXPECT_EQ(entries(), (std::vector<std::string>{"alias.csv", "folder", "kept.csv"}));
}

// kept.csv stands first where it is used, so a writer that checked each path only on reaching it
// would already have changed it. In SameNewFileTwice there is no file yet whose identity could be
// compared, so the two spellings must be resolved to one place.
INSTANTIATE_TEST_SUITE_P(
    Destinations, RefusedDestinationTest,
    ::testing::Values(RefusedCase{"Folder", {"kept.csv", "folder"}, "folder: Is a directory"},
                      RefusedCase{"MissingFolder", {"kept.csv", "none/x.csv"}, "none/x.csv: No such file or directory"},
                      RefusedCase{"SameFileTwiceThroughALink", {"kept.csv", "alias.csv"}, "named twice"},
                      RefusedCase{"SameNewFileTwice", {"new.csv", "folder/../new.csv"}, "named twice"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A CSV edge list and its node table are one write: a node table that cannot be written keeps
// the old edge list too.
TEST_F(OutputFilesTest, CsvExportWritesBothFilesOrNeither) {
  std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
  graph->addEdge(graph->addNode(), graph->addNode());
  put(path("e.csv"), "old edges");
  // The node table of e.csv goes to e.nodes.csv, so a folder of that name makes the second file
  // fail.
  ASSERT_EQ(::mkdir(path("e.nodes.csv").c_str(), 0755), 0);
  std::string error;
  EXPECT_FALSE(zvr::exportGraph(graph.get(), path("e.csv"), error));
  EXPECT_EQ(error, path("e.nodes.csv") + ": Is a directory");
  EXPECT_EQ(contents(path("e.csv")), "old edges");
  ASSERT_EQ(::rmdir(path("e.nodes.csv").c_str()), 0);
  ASSERT_TRUE(zvr::exportGraph(graph.get(), path("e.csv"), error)) << error;
  // 13 is the length of "source,target" (6 + 1 + 6), so only the start of the header is compared.
  EXPECT_EQ(contents(path("e.csv")).compare(0, 13, "source,target"), 0) << contents(path("e.csv"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"e.csv", "e.nodes.csv"}));
}

TEST_F(OutputFilesTest, SameFileFollowsLinksAndHardLinks) {
  put(path("a"), "a");
  put(path("b"), "b");
  ASSERT_EQ(::symlink("a", path("soft").c_str()), 0);
  ASSERT_EQ(::link(path("a").c_str(), path("hard").c_str()), 0);
  EXPECT_TRUE(isSameFile(path("a"), path("soft")));
  EXPECT_TRUE(isSameFile(path("hard"), path("soft")));
  EXPECT_TRUE(isSameFile(path("a"), folder + "/./a"));
  EXPECT_FALSE(isSameFile(path("a"), path("b")));
  // A path with no file behind it is not the same file as anything, not even as itself.
  EXPECT_FALSE(isSameFile(path("missing"), path("missing")));
}

} // namespace
