/*
 * Builds test graphs of four shapes and times a job in a separate process. Each shape collects its
 * edges as pairs of nodes, which are added to the graph in a single call at the end. The random
 * generator starts from the same seed on every call, so equal arguments repeat the same draws. The
 * timing shares no state with the generation.
 */
#include "bench/layout/GeneratedGraphs.h"

#include "host/core/Graph.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zvr::bench {

GeneratedGraph generateGraph(GraphFamily family, unsigned int n, unsigned int edgesPerNode) {
  GeneratedGraph result{std::unique_ptr<Graph>(newGraph()), family == GraphFamily::TREE};
  Graph* g = result.graph.get();
  std::vector<node> nodes;
  std::mt19937 rng(7);
  std::vector<std::pair<node, node>> ends;
  switch (family) {
  case GraphFamily::TREE:
    g->addNodes(n, &nodes);
    for (unsigned int i = 1; i < n; ++i) ends.emplace_back(nodes[rng() % i], nodes[i]);
    break;
  case GraphFamily::PREFERENTIAL: {
    const unsigned int m = edgesPerNode ? edgesPerNode : 2;
    g->addNodes(n, &nodes);
    std::vector<unsigned int> endpoints; // each node once per incident edge: picks by degree
    for (unsigned int i = 1; i < n; ++i) {
      // With m = 2, node 1 gets one link and node 2 gets two. From node 2 on, all earlier nodes
      // are in endpoints, so enough distinct ones can be drawn; node i is added only after its
      // draws and cannot link to itself.
      const unsigned int links = std::min(m, i);
      std::set<unsigned int> chosen;
      while (chosen.size() < links)
        chosen.insert(endpoints.empty() ? rng() % i : endpoints[rng() % endpoints.size()]);
      for (unsigned int j : chosen) {
        ends.emplace_back(nodes[i], nodes[j]);
        endpoints.push_back(i);
        endpoints.push_back(j);
      }
    }
    break;
  }
  case GraphFamily::GRID: {
    // The side is rounded, so the node count can differ from n: 10 gives 3 * 3 = 9 nodes, 1000
    // gives 32 * 32 = 1024.
    const unsigned int side = std::max(1u, unsigned(std::lround(std::sqrt(double(n)))));
    g->addNodes(side * side, &nodes);
    for (unsigned int r = 0; r < side; ++r)
      for (unsigned int c = 0; c < side; ++c) {
        if (c + 1 < side) ends.emplace_back(nodes[r * side + c], nodes[r * side + c + 1]);
        if (r + 1 < side) ends.emplace_back(nodes[r * side + c], nodes[(r + 1) * side + c]);
      }
    break;
  }
  case GraphFamily::DENSE: {
    g->addNodes(n, &nodes);
    const double pairs = double(n) * (n - 1) / 2;
    // Leaving at least half of the pairs unused limits the rejected draws below: n = 10 asks for
    // 100 edges by default, but its 45 pairs allow 22.
    const unsigned long long m =
        std::min<unsigned long long>((unsigned long long)(edgesPerNode ? edgesPerNode : 10) * n, (unsigned long long)(pairs / 2));
    std::set<std::pair<unsigned int, unsigned int>> seen;
    while (seen.size() < m) {
      unsigned int a = rng() % n, b = rng() % n;
      if (a == b) continue;
      if (a > b) std::swap(a, b);
      if (seen.emplace(a, b).second) ends.emplace_back(nodes[a], nodes[b]);
    }
    break;
  }
  }
  g->addEdges(ends);
  return result;
}

const std::vector<std::pair<std::string, GraphFamily>>& graphFamilies() {
  static const std::vector<std::pair<std::string, GraphFamily>> families{{"tree", GraphFamily::TREE},
                                                                         {"preferential", GraphFamily::PREFERENTIAL},
                                                                         {"grid", GraphFamily::GRID},
                                                                         {"dense", GraphFamily::DENSE}};
  return families;
}

double timedInChild(double capSeconds, void (*work)(void*), void* data) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The child works on its own copy of ordinary memory, so what it writes there does not reach
    // the caller.
    work(data);
    _exit(0);
  }
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A crash or a non-zero exit gives -2; the cap or a failed fork gives -1.
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -2;
    if (elapsed > capSeconds) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    // The pause sets the resolution of the result: about 1 ms in the first second, 20 ms after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(elapsed < 1 ? 1 : 20));
  }
}

} // namespace zvr::bench
