// Loading a folder of many plug-in libraries (each its own file, one plug-in each) with
// PluginLoader::loadDirectory, guarded as the viewer loads, against the plainest loader that
// gives the same answer: the folder's *.so entries in name order, each opened with dlopen
// (its static initialiser registers its plug-in). Both must register every plug-in. The files
// are written before the clock starts; a library is opened once per process, so every run has
// files of its own. Printed: each size's ratio, and how that ratio grows from the small folder
// to the large one (1.0 when the loader's extra work per file is constant: linear loading).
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

namespace zvr {
namespace {

const QByteArray PLACEHOLDER = "ZVR-BENCH-PLUGIN-0000000";
int nextName = 0;

/// A folder of `count` libraries, copies of the bench plug-in each named anew.
std::unique_ptr<QTemporaryDir> makeFolder(int count) {
  static const QByteArray library = [] {
    QFile file(ZAVORA_BENCH_NAMED_PLUGIN);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  auto dir = std::make_unique<QTemporaryDir>();
  const int at = library.indexOf(PLACEHOLDER);
  if (at < 0) return nullptr;
  for (int i = 0; i < count; ++i) {
    QByteArray bytes = library;
    bytes.replace(at, PLACEHOLDER.size(), "ZVR-BENCH-PLUGIN-" + QByteArray::number(nextName++).rightJustified(7, '0'));
    QFile file(dir->filePath(QStringLiteral("lib%1.so").arg(i, 6, 10, QChar('0'))));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return nullptr;
  }
  return dir;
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

std::map<std::string, double> seconds; // best time per benchmark

void record(benchmark::State& state, const std::string& name, double elapsed) {
  state.SetIterationTime(elapsed);
  auto found = seconds.find(name);
  if (found == seconds.end() || elapsed < found->second) seconds[name] = elapsed;
}

template <bool OURS> void loadFolder(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string name = std::string(OURS ? "ours/" : "baseline/") + std::to_string(count);
  QTemporaryDir guardState;
  if (OURS) PluginLoader::guardLoading(guardState.path());
  for (auto _ : state) {
    std::unique_ptr<QTemporaryDir> folder = makeFolder(count);
    if (!folder) {
      state.SkipWithError("cannot write the plug-in files");
      return;
    }
    const size_t before = registered();
    const auto start = std::chrono::steady_clock::now();
    size_t loaded = 0;
    if (OURS)
      loaded = size_t(PluginLoader::loadDirectory(folder->path()).registeredPlugins.size());
    else
      loaded = loadPlainly(QFile::encodeName(folder->path()).toStdString());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (loaded != size_t(count) || registered() - before != size_t(count)) {
      state.SkipWithError("not every plug-in registered");
      return;
    }
    record(state, name, elapsed);
  }
  state.counters["files"] = count;
  if (OURS) PluginLoader::guardLoading(QString());
}

} // namespace
} // namespace zvr

int main(int argc, char** argv) {
  // Two sizes; each run maps a few thousand libraries for good, so one iteration each.
  const int small = 500, large = 2000;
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
