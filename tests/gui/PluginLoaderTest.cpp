// Plug-in loading from a folder: a real plug-in registers its interactor, which the node-link
// view then offers; broken, foreign and hostile entries are reported and skipped.
#include "host/core/PluginLister.h"
#include "host/gui/Interactor.h"
#include "host/gui/NodeLinkDiagramView.h"
#include "host/gui/PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <functional>
#include <link.h>
#include <sys/stat.h>

namespace zvr::test {
namespace {

// Fills a temporary folder with working, damaged and odd files under library names, runs
// PluginLoader::loadDirectory on it and checks what ends up in loadedFiles, registeredPlugins and
// failures. The material comes from real libraries whose paths are given as macros; the ELF cases
// start from the bytes of the one that registers nothing and spoil one thing each. Loaded
// libraries and registered plug-ins belong to the process and not to a test, so an earlier load
// influences a later one. An ASSERT inside a helper leaves only that helper, not the test that
// called it.
void copyInto(const QTemporaryDir& dir, const char* source, const QString& name) {
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(source), dir.filePath(name))) << source;
}

void writeRandomBytes(const QString& path, int count) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  QByteArray bytes(count, '\0');
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  QRandomGenerator generator(1234);
  for (char& byte : bytes)
    byte = char(generator.bounded(256));
  file.write(bytes);
}

// Returns an empty array when the file cannot be opened; patchedHeader catches that with its size
// check.
QByteArray readAll(const char* path) {
  QFile file(QString::fromUtf8(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// Finds the report for a file by its name within the folder, or returns null. The pointer leads
// into result and is valid only as long as result is.
const PluginLoader::Failure* failureFor(const PluginLoader::Result& result, const QString& fileName) {
  for (const PluginLoader::Failure& failure : result.failures)
    if (failure.file.endsWith("/" + fileName)) return &failure;
  return nullptr;
}

// One test, because a library is loaded once per process: the order of the checks matters.
TEST(PluginLoader, LoadsPluginsOfAFolderAndSkipsWhatIsNotOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  copyInto(dir, ZAVORA_TEST_PLUGIN, "libtestinteractorplugin.so");
  copyInto(dir, ZAVORA_TEST_UNRESOLVED_PLUGIN, "libunresolved.so");
  copyInto(dir, ZAVORA_TEST_NO_PLUGIN_LIBRARY, "libnoplugin.so");
  writeRandomBytes(dir.filePath("libbroken.so"), 4096);
  // Sorted before the genuine file: refused without stopping the loading of the others.
  const QByteArray plugin = readAll(ZAVORA_TEST_PLUGIN);
  // The first half keeps an intact ELF header, so the file looks like a library until its sizes
  // are checked. In its name '-' sorts before '.', which puts it ahead of the genuine file.
  writeBytes(dir.filePath("libtestinteractorplugin-cut.so"), plugin.left(plugin.size() / 2));
  // Sorted after it: a byte-for-byte copy, reported as a duplicate of the genuine file.
  copyInto(dir, ZAVORA_TEST_PLUGIN, "libzcopy.so");
  writeRandomBytes(dir.filePath("notes.txt"), 64); // not a library name: not even tried
  // Makes sure that the plug-in is not there yet, or its presence after loading would prove
  // nothing.
  ASSERT_FALSE(PluginLister::instance()->pluginExists("LoadedTestInteractor"));

  const PluginLoader::Result result = PluginLoader::loadDirectory(dir.path());

  EXPECT_EQ(result.registeredPlugins, QStringList{"LoadedTestInteractor"});
  ASSERT_EQ(result.loadedFiles.size(), 1);
  EXPECT_TRUE(result.loadedFiles.front().endsWith("/libtestinteractorplugin.so"));
  EXPECT_TRUE(PluginLister::instance()->pluginExists("LoadedTestInteractor"));

  // The cut file, the copy, the random bytes, the unresolved library and the one without a
  // plug-in; the text file must not add a sixth.
  ASSERT_EQ(result.failures.size(), 5u);
  const PluginLoader::Failure* cut = failureFor(result, "libtestinteractorplugin-cut.so");
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->message.contains("truncated")) << qPrintable(cut->message);
  const PluginLoader::Failure* copy = failureFor(result, "libzcopy.so");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->message.contains("duplicate of " + dir.filePath("libtestinteractorplugin.so")))
      << qPrintable(copy->message);
  const PluginLoader::Failure* broken = failureFor(result, "libbroken.so");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->message.isEmpty());
  const PluginLoader::Failure* unresolved = failureFor(result, "libunresolved.so");
  ASSERT_NE(unresolved, nullptr);
  // The message has to name the missing symbol, as a bare "cannot load" would not help the user
  // find the cause.
  EXPECT_TRUE(unresolved->message.contains("zavoraTestSymbolDefinedNowhere")) << qPrintable(unresolved->message);
  const PluginLoader::Failure* noPlugin = failureFor(result, "libnoplugin.so");
  ASSERT_NE(noPlugin, nullptr);
  EXPECT_TRUE(noPlugin->message.contains("registers no plug-in")) << qPrintable(noPlugin->message);
  EXPECT_EQ(failureFor(result, "notes.txt"), nullptr);

  const QString summary = PluginLoader::summary(result);
  EXPECT_TRUE(summary.contains("libbroken.so")) << qPrintable(summary);
  EXPECT_TRUE(summary.contains("1 plug-in")) << qPrintable(summary);

  // The node-link view offers the loaded interactor.
  NodeLinkDiagramView view;
  view.loadInteractors();
  bool offered = false;
  // Goes through the view's own list, which shows that the registration reaches the user and not
  // just the lister.
  for (Interactor* interactor : view.interactors())
    offered = offered || interactor->name() == "LoadedTestInteractor";
  EXPECT_TRUE(offered);

  // Loading the same folder again opens nothing new and reports only the bad files again.
  const PluginLoader::Result again = PluginLoader::loadDirectory(dir.path());
  EXPECT_TRUE(again.registeredPlugins.isEmpty());
  EXPECT_TRUE(again.loadedFiles.isEmpty());
  // The genuine file is neither loaded a second time nor reported: being loaded already is not a
  // failure.
  EXPECT_EQ(failureFor(again, "libtestinteractorplugin.so"), nullptr);
  EXPECT_NE(failureFor(again, "libbroken.so"), nullptr);
}

TEST(PluginLoader, MissingFolderIsOneFailure) {
  const PluginLoader::Result result = PluginLoader::loadDirectory("no-such-plugin-folder-here");
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_TRUE(result.failures.front().message.contains("no such folder"));
  EXPECT_TRUE(result.loadedFiles.isEmpty());
}

// A file given where a folder is expected (--plugins FILE) is loaded as one library.
TEST(PluginLoader, FileGivenAsFolderIsLoadedAlone) {
  const PluginLoader::Result result = PluginLoader::loadDirectory(ZAVORA_TEST_NO_PLUGIN_LIBRARY);
  ASSERT_EQ(result.failures.size(), 1u);
  // The reported path is absolute, even though the file was given directly and not found in a
  // folder.
  EXPECT_EQ(result.failures.front().file, QFileInfo(ZAVORA_TEST_NO_PLUGIN_LIBRARY).absoluteFilePath());
  EXPECT_TRUE(result.failures.front().message.contains("registers no plug-in")) << qPrintable(result.failures.front().message);
}

// Entries of a plug-in folder that must never reach the dynamic loader (a truncated library
// killed the process inside it with SIGBUS): each is reported with its reason and skipped.
// `make` creates the entry `name` in `dir`; the base library is a valid one that registers nothing.
struct HostileEntry {
  const char* label;
  const char* name;
  // A std::function, so that the table can hold plain functions as well as lambdas that capture a
  // count, a target or an edit.
  std::function<void(const QDir& dir, const char* name)> make;
  const char* reason; // part of the failure message
};

void PrintTo(const HostileEntry& entry, std::ostream* out) { *out << entry.label; }

QByteArray baseLibrary() { return readAll(ZAVORA_TEST_NO_PLUGIN_LIBRARY); }

// The library with its ELF header edited by `edit`.
std::function<void(const QDir&, const char*)> patchedHeader(std::function<void(ElfW(Ehdr)&)> edit) {
  // The edit is captured by value, because the returned function runs long after patchedHeader and
  // its argument are gone.
  return [edit](const QDir& dir, const char* name) {
    QByteArray bytes = baseLibrary();
    ASSERT_GE(size_t(bytes.size()), sizeof(ElfW(Ehdr)));
    ElfW(Ehdr) header;
    // Copied out and back with memcpy, since a byte array promises no alignment for an ELF
    // structure. ElfW picks the structure for the word size of this build.
    std::memcpy(&header, bytes.constData(), sizeof header);
    edit(header);
    std::memcpy(bytes.data(), &header, sizeof header);
    writeBytes(dir.filePath(name), bytes);
  };
}

// The library with its first loaded segment claiming more file bytes than there are.
void segmentPastTheEnd(const QDir& dir, const char* name) {
  QByteArray bytes = baseLibrary();
  ElfW(Ehdr) header;
  std::memcpy(&header, bytes.constData(), sizeof header);
  for (int i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    // Entry i of the program header table lies at e_phoff + i * the size of one entry.
    char* at = bytes.data() + header.e_phoff + size_t(i) * sizeof segment;
    std::memcpy(&segment, at, sizeof segment);
    if (segment.p_type != PT_LOAD) continue;
    // Makes p_offset + p_filesz equal the file size + 4096, so the segment ends 4096 bytes past
    // the end whatever its offset is.
    segment.p_filesz = bytes.size() - segment.p_offset + 4096;
    // A segment must not be smaller in memory than in the file; keeping that true leaves the
    // overlong end as the one thing wrong with it.
    segment.p_memsz = std::max(segment.p_memsz, segment.p_filesz);
    std::memcpy(at, &segment, sizeof segment);
    break;
  }
  writeBytes(dir.filePath(name), bytes);
}

std::function<void(const QDir&, const char*)> firstBytes(int count) {
  return [count](const QDir& dir, const char* name) { writeBytes(dir.filePath(name), baseLibrary().left(count)); };
}

std::function<void(const QDir&, const char*)> linkTo(const char* target) {
  return [target](const QDir& dir, const char* name) {
    // QFile::link does not need its target to exist, which is what makes the dangling link
    // possible.
    ASSERT_TRUE(QFile::link(dir.filePath(target), dir.filePath(name))) << name;
  };
}

// Each entry breaks one property that can be checked by reading the file. A count of 0xfff0 makes
// the program header table 65520 entries long, far beyond a small library. ~0ull >> 1 is the
// largest signed 64-bit value, so adding the table's size to it leaves the signed range and the
// bounds check has to allow for that.
const HostileEntry hostileEntries[] = {
    {"TruncatedToHalf", "libhalf.so", [](const QDir& dir, const char* name) {
       writeBytes(dir.filePath(name), baseLibrary().left(baseLibrary().size() / 2)); }, "truncated"},
    {"TruncatedAfterTheProgramHeaders", "libheaders.so", firstBytes(1024), "truncated"},
    {"OnlyTheElfHeader", "libelfheader.so", firstBytes(sizeof(ElfW(Ehdr))), "truncated"},
    {"ShorterThanAnElfHeader", "libshort.so", firstBytes(20), "shorter than an ELF header"},
    {"Empty", "libempty.so", firstBytes(0), "shorter than an ELF header"},
    {"ProgramHeadersPastTheEnd", "libphoff.so", patchedHeader([](ElfW(Ehdr)& h) { h.e_phoff = 1u << 30; }), "program headers point past"},
    {"ProgramHeaderCountPastTheEnd", "libphnum.so", patchedHeader([](ElfW(Ehdr)& h) { h.e_phnum = 0xfff0; }), "program headers point past"},
    {"SectionHeadersPastTheEnd", "libshoff.so", patchedHeader([](ElfW(Ehdr)& h) { h.e_shoff = ~0ull >> 1; }), "section headers point past"},
    {"SegmentPastTheEnd", "libsegment.so", segmentPastTheEnd, "segment ends past the end"},
    {"OtherWordSize", "libclass.so", patchedHeader([](ElfW(Ehdr)& h) { h.e_ident[EI_CLASS] = ELFCLASS32; }), "another word size"},
    {"OtherProcessor", "libmachine.so", patchedHeader([](ElfW(Ehdr)& h) { h.e_machine = EM_SPARC; }), "another processor"},
    {"NotASharedLibrary", "librelocatable.so", patchedHeader([](ElfW(Ehdr)& h) { h.e_type = ET_REL; }), "not a shared library"},
    {"TextFile", "libtext.so", [](const QDir& dir, const char* name) { writeBytes(dir.filePath(name), QByteArray("/* a linker script that names the real library, as some systems install it */\nGROUP ( libc.so.6 )\n")); }, "no ELF header"},
    {"DanglingLink", "libdangling.so", linkTo("nothing-here.so"), "dangling symbolic link"},
    {"LinkLoop", "libloop.so", [](const QDir& dir, const char* name) {
       // Two links that point at each other, so following either one never reaches a file. The
       // second also has a library name, but the test looks up only the first.
       ASSERT_TRUE(QFile::link(dir.filePath("libloop-back.so"), dir.filePath(name)));
       ASSERT_TRUE(QFile::link(dir.filePath(name), dir.filePath("libloop-back.so"))); }, "symbolic link loop"},
    {"Folder", "libfolder.so", [](const QDir& dir, const char* name) { ASSERT_TRUE(dir.mkdir(name)); }, "a folder"},
    {"LinkToAFolder", "liblinkedfolder.so", [](const QDir& dir, const char* name) {
       ASSERT_TRUE(dir.mkdir("sub"));
       ASSERT_TRUE(QFile::link(dir.filePath("sub"), dir.filePath(name))); }, "a folder"},
    {"Fifo", "libfifo.so", [](const QDir& dir, const char* name) {
       // Opening a FIFO for reading normally blocks until a writer comes, so the loader has to
       // look at the file type before it opens the entry; otherwise this test would hang.
       ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(name)).constData(), 0600), 0); }, "not a regular file"},
};

class HostilePluginEntry : public ::testing::TestWithParam<HostileEntry> {};

TEST_P(HostilePluginEntry, IsReportedWithItsReasonAndSkipped) {
  const HostileEntry& entry = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  entry.make(QDir(dir.path()), entry.name);
  // A failed ASSERT in make ends only make, so the test has to ask for it here before it judges an
  // entry that was not created properly.
  if (::testing::Test::HasFatalFailure()) return;

  const PluginLoader::Result result = PluginLoader::loadDirectory(dir.path());

  EXPECT_TRUE(result.loadedFiles.isEmpty());
  const PluginLoader::Failure* failure = failureFor(result, entry.name);
  // Must stop on null, as the next line reads the message through the pointer.
  ASSERT_NE(failure, nullptr) << "not reported";
  EXPECT_TRUE(failure->message.contains(entry.reason)) << qPrintable(failure->message);
  // The same entry named directly (--plugins FILE) gets the same answer, unless it is a folder.
  const QFileInfo named(dir.filePath(entry.name));
  // exists() follows links, so it is false for the dangling link and the loop; those two are
  // checked only through the folder.
  if (named.exists() && !named.isDir()) {
    const PluginLoader::Result alone = PluginLoader::loadDirectory(named.filePath());
    ASSERT_EQ(alone.failures.size(), 1u);
    // Both ways of naming the file must lead to the same checks, down to the wording.
    EXPECT_EQ(alone.failures.front().message, failure->message);
  }
}

// The label becomes part of the test name, so it may hold only letters and digits and must be
// unique in the table.
INSTANTIATE_TEST_SUITE_P(PluginLoader, HostilePluginEntry, ::testing::ValuesIn(hostileEntries),
                         [](const ::testing::TestParamInfo<HostileEntry>& info) { return std::string(info.param.label); });

TEST(PluginLoader, DefaultFolderIsNextToTheExecutable) {
  // The folder depends on where the executable lies and not on the current directory, so starting
  // the program from elsewhere finds the same plug-ins.
  EXPECT_EQ(PluginLoader::defaultPluginDirectory(), QDir(QCoreApplication::applicationDirPath()).filePath("plugins"));
}

} // namespace
} // namespace zvr::test
