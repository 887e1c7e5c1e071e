// The viewer's resident memory after it reads a large graph, against what the heap still holds
// for it: a generated 1,000,000-node / 3,000,000-edge preferential-attachment graph with
// positions, as a CSV edge list and node table, read by the viewer's own path (readGraphFile).
// The benchmark frees nothing and trims nothing before it measures. Printed: the resident set
// (VmRSS) before and after the read, the heap in use after it (mallinfo2: allocated chunks plus
// the allocator's mapped blocks; the properties' dense blocks are mapped apart and not in it),
// and the floor: the resident set once the benchmark itself has handed every free page back
// (malloc_trim, after the measurement), which is what the process truly keeps. The ratio of the
// resident set to that floor is the memory held and not used (target at most 1.5x).
#include "app/GraphFile.h"

#include "host/core/Graph.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

double heapInUseMiB() {
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void writeGraph(const std::string& edges, const std::string& nodes, unsigned int n, unsigned int m) {
  std::mt19937_64 rng(5);
  std::FILE* out = std::fopen(edges.c_str(), "w");
  std::fprintf(out, "source,target\n");
  std::vector<unsigned int> endpoints;
  endpoints.reserve(size_t(n) * m * 2);
  for (unsigned int v = 1; v < n; ++v)
    for (unsigned int k = 0; k < m && k < v; ++k) {
      const unsigned int u = endpoints.empty() || rng() % 4 == 0 ? unsigned(rng() % v) : endpoints[rng() % endpoints.size()];
      std::fprintf(out, "n%u,n%u\n", v, u);
      endpoints.push_back(v);
      endpoints.push_back(u);
    }
  std::fclose(out);
  out = std::fopen(nodes.c_str(), "w");
  std::fprintf(out, "id,x,y\n");
  for (unsigned int v = 0; v < n; ++v) std::fprintf(out, "n%u,%.3f,%.3f\n", v, double(rng() % 100000) / 10, double(rng() % 100000) / 10);
  std::fclose(out);
}

} // namespace

int main(int argc, char** argv) {
  // A node count as the first argument scales it down for a quick run; other arguments (the
  // benchmark runner's flags) are ignored.
  const bool counted = argc > 1 && argv[1][0] >= '1' && argv[1][0] <= '9';
  const unsigned int nodes = counted ? unsigned(std::atoi(argv[1])) : 1000000u;
  char folder[] = "/tmp/zavora-memory-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string edgePath = std::string(folder) + "/edges.csv", nodePath = std::string(folder) + "/nodes.csv";
  writeGraph(edgePath, nodePath, nodes, 3);
  const double before = residentMiB();
  zvr::GraphReadOptions options;
  options.csvNodeTable = nodePath;
  zavora::GraphFileResult result = zavora::readGraphFile(edgePath, QString(), nullptr, options);
  std::remove(edgePath.c_str());
  std::remove(nodePath.c_str());
  std::remove(folder);
  if (!result.graph) {
    std::fprintf(stderr, "read failed: %s\n", qPrintable(result.error));
    return 1;
  }
  const double after = residentMiB(), inUse = heapInUseMiB();
  malloc_trim(0); // only now: the floor
  const double floor = residentMiB();
  const double ratio = floor > 0 ? after / floor : 0;
  std::printf("graph: %u nodes, %u edges\n", result.graph->numberOfNodes(), result.graph->numberOfEdges());
  std::printf("resident before the read %.0f MiB, after %.0f MiB; heap in use %.0f MiB; floor %.0f MiB\n", before,
              after, inUse, floor);
  std::printf("resident / floor: %.2fx (target 1.5x: %s)\n", ratio, ratio <= 1.5 ? "met" : "MISSED");
  return 0;
}
