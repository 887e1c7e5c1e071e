// Loading a folder of many plug-in libraries (each its own file, one plug-in each) with
// PluginLoader::loadDirectory, guarded as the viewer loads, against the plainest loader that
// gives the same answer: the folder's *.so entries in name order, each opened with dlopen
// (its static initialiser registers its plug-in). Both must register every plug-in. The files
// are written before the clock starts, and each run loads them in a process of its own. Printed:
// each size's ratio (best runs), and how that ratio grows from the small folder to the large one
// (1.0 when the loader's extra work per file is constant: linear loading).
#include "host/core/PluginLister.h"
#include "host/gui/PluginLoader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zvr {
namespace {

const QByteArray PLACEHOLDER = "ZVR-BENCH-PLUGIN-0000000";

/// A folder of `count` libraries, copies of the bench plug-in each named anew; written once per
/// size and kept for the whole run (every measurement opens it in a fresh process).
const QTemporaryDir* folderOf(int count) {
  static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
  auto found = folders.find(count);
  if (found != folders.end()) return found->second.get();
  QFile source(ZAVORA_BENCH_NAMED_PLUGIN);
  const QByteArray library = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
  const int at = library.indexOf(PLACEHOLDER);
  auto dir = std::make_unique<QTemporaryDir>();
  if (at < 0 || !dir->isValid()) return nullptr;
  for (int i = 0; i < count; ++i) {
    QByteArray bytes = library;
    bytes.replace(at, PLACEHOLDER.size(), "ZVR-BENCH-PLUGIN-" + QByteArray::number(i).rightJustified(7, '0'));
    QFile file(dir->filePath(QStringLiteral("lib%1.so").arg(i, 6, 10, QChar('0'))));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return nullptr;
  }
  return (folders[count] = std::move(dir)).get();
}

size_t registered() { return PluginLister::instance()->availablePlugins("Bench").size(); }

/// The plain loader: readdir, the *.so names sorted, dlopen each.
size_t loadPlainly(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  size_t opened = 0;
  for (const std::string& name : names) opened += dlopen((folder + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr;
  return opened;
}

/// Loads `folder` in a child process (so that every measurement starts with the same libraries
/// loaded: the system loader's own cost per library grows with their number) and returns the
/// seconds it took, or a negative number when not every plug-in registered.
template <bool OURS> double timeInChild(const QString& folder, size_t count) {
  int result[2];
  if (pipe(result) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(result[0]);
    QTemporaryDir guardState;
    if (OURS) PluginLoader::guardLoading(guardState.path());
    const auto start = std::chrono::steady_clock::now();
    const size_t loaded = OURS ? size_t(PluginLoader::loadDirectory(folder).registeredPlugins.size())
                               : loadPlainly(QFile::encodeName(folder).toStdString());
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (loaded != count || registered() != count) elapsed = -1;
    const bool sent = write(result[1], &elapsed, sizeof elapsed) == ssize_t(sizeof elapsed);
    _exit(sent ? 0 : 1);
  }
  close(result[1]);
  double elapsed = -1;
  if (child < 0 || read(result[0], &elapsed, sizeof elapsed) != ssize_t(sizeof elapsed)) elapsed = -1;
  close(result[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return elapsed;
}

std::map<std::string, double> seconds; // best time per benchmark

template <bool OURS> void loadFolder(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string name = std::string(OURS ? "ours/" : "baseline/") + std::to_string(count);
  const QTemporaryDir* folder = folderOf(count);
  if (!folder) {
    state.SkipWithError("cannot write the plug-in files");
    return;
  }
  for (auto _ : state) {
    const double elapsed = timeInChild<OURS>(folder->path(), size_t(count));
    if (elapsed < 0) {
      state.SkipWithError("not every plug-in registered");
      return;
    }
    state.SetIterationTime(elapsed);
    auto found = seconds.find(name);
    if (found == seconds.end() || elapsed < found->second) seconds[name] = elapsed;
  }
  state.counters["files"] = count;
}

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  // Two sizes, three rounds alternating the sides; the best run of each counts, so that the
  // machine's noise hits both alike.
  const int small = 1000, large = 4000;
  for (int round = 0; round < 3; ++round)
    for (int count : {small, large}) {
      benchmark::RegisterBenchmark(("baseline/" + std::to_string(count)).c_str(), zvr::loadFolder<false>)
          ->Arg(count)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("ours/" + std::to_string(count)).c_str(), zvr::loadFolder<true>)
          ->Arg(count)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  auto ratio = [](int count) {
    const auto ours = zvr::seconds.find("ours/" + std::to_string(count));
    const auto base = zvr::seconds.find("baseline/" + std::to_string(count));
    return ours == zvr::seconds.end() || base == zvr::seconds.end() ? -1.0 : ours->second / base->second;
  };
  const double smallRatio = ratio(small), largeRatio = ratio(large);
  if (smallRatio < 0 || largeRatio < 0) {
    std::printf("plug-in loading ratio: not measured\n");
    return 0;
  }
  std::printf("plug-in loading ratio, %d files: %.2fx\n", small, smallRatio);
  std::printf("plug-in loading ratio, %d files: %.2fx\n", large, largeRatio);
  // Linear loading keeps the ratio as the folder grows; the old per-file scan of every
  // registered plug-in made it grow with the folder.
  const double growth = largeRatio / smallRatio, target = 1.5;
  std::printf("plug-in loading growth %d -> %d files: %.2fx (target %.1fx: %s)\n", small, large, growth, target,
              growth <= target ? "met" : "MISSED: the loader's work per file grows with the folder");
  return 0;
}
