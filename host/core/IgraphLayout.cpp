#include "host/core/IgraphLayout.h"

#include "host/core/LayoutControl.h"

#include <igraph/igraph.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zvr {

namespace {

// igraph is built without thread safety here and keeps its handlers, error stack and random
// generator process-wide: one igraph call at a time, with this process's handlers set around it.
std::mutex igraphMutex;
LayoutControl* activeControl = nullptr; // read by the handlers; set under igraphMutex

// A cancel is never passed into an engine: igraph 0.10 returns from an interrupted engine without
// freeing the buffers it allocated. The engines run in rounds instead, and a cancel takes effect
// between two rounds (and discards the result of an engine that has none).
igraph_error_t onProgress(const char*, igraph_real_t percent, void*) {
  if (activeControl != nullptr)
    activeControl->setProgress(static_cast<int>(10 * std::clamp(percent, 0.0, 100.0)));
  return IGRAPH_SUCCESS;
}

igraph_error_t onInterruption(void*) { return IGRAPH_SUCCESS; }

/// Holds igraphMutex and this process's handlers (errors returned, not aborting; warnings
/// dropped; progress and interruption through `control`) for its lifetime.
class IgraphSession {
public:
  explicit IgraphSession(LayoutControl* control) : lock(igraphMutex) {
    activeControl = control;
    previousError = igraph_set_error_handler(igraph_error_handler_ignore);
    previousWarning = igraph_set_warning_handler(igraph_warning_handler_ignore);
    previousProgress = igraph_set_progress_handler(onProgress);
    previousInterruption = igraph_set_interruption_handler(onInterruption);
    // The same graph gets the same picture every time.
    igraph_rng_seed(igraph_rng_default(), 20261221);
  }
  ~IgraphSession() {
    igraph_set_interruption_handler(previousInterruption);
    igraph_set_progress_handler(previousProgress);
    igraph_set_warning_handler(previousWarning);
    igraph_set_error_handler(previousError);
    activeControl = nullptr;
  }
  IgraphSession(const IgraphSession&) = delete;
  IgraphSession& operator=(const IgraphSession&) = delete;

private:
  std::unique_lock<std::mutex> lock;
  igraph_error_handler_t* previousError;
  igraph_warning_handler_t* previousWarning;
  igraph_progress_handler_t* previousProgress;
  igraph_interruption_handler_t* previousInterruption;
};

// Fruchterman-Reingold runs in this many rounds, each cooling from a lower temperature, so that
// it can report its progress and a cancel stops it between rounds too.
const int FR_ROUNDS = 10;
const int FR_ITERATIONS = 500;

igraph_error_t runFruchtermanReingold(const igraph_t* g, igraph_matrix_t* res, LayoutControl* control) {
  const double n = double(igraph_vcount(g));
  const double startTemperature = std::sqrt(n) / 10;
  for (int round = 0; round < FR_ROUNDS; ++round) {
    if (control != nullptr) {
      if (control->cancelled()) return IGRAPH_INTERRUPTED;
      control->setProgress(1000 * round / FR_ROUNDS);
    }
    const double temperature = startTemperature * (FR_ROUNDS - round) / FR_ROUNDS;
    // The grid pays off from about 500 nodes (half the time at 1000 nodes), earlier than
    // igraph's own automatic choice.
    const igraph_layout_grid_t grid = n >= 500 ? IGRAPH_LAYOUT_GRID : IGRAPH_LAYOUT_NOGRID;
    igraph_error_t status = igraph_layout_fruchterman_reingold(g, res, round > 0, FR_ITERATIONS / FR_ROUNDS,
                                                                temperature, grid, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr);
    if (status != IGRAPH_SUCCESS) return status;
  }
  return IGRAPH_SUCCESS;
}

igraph_error_t runKamadaKawai(const igraph_t* g, igraph_matrix_t* res, LayoutControl* control) {
  const igraph_integer_t n = igraph_vcount(g);
  // Kamada-Kawai starts from a circle; its rounds report progress as FR's do.
  const int rounds = 10;
  const igraph_integer_t iterations = std::max<igraph_integer_t>(1, 50 * n / rounds);
  for (int round = 0; round < rounds; ++round) {
    if (control != nullptr) {
      if (control->cancelled()) return IGRAPH_INTERRUPTED;
      control->setProgress(1000 * round / rounds);
    }
    igraph_error_t status = igraph_layout_kamada_kawai(g, res, round > 0, iterations, 0, double(n), nullptr,
                                                        nullptr, nullptr, nullptr, nullptr);
    if (status != IGRAPH_SUCCESS) return status;
  }
  return IGRAPH_SUCCESS;
}

igraph_error_t runDrl(const igraph_t* g, igraph_matrix_t* res) {
  igraph_layout_drl_options_t options;
  igraph_error_t status = igraph_layout_drl_options_init(&options, IGRAPH_LAYOUT_DRL_DEFAULT);
  if (status != IGRAPH_SUCCESS) return status;
  return igraph_layout_drl(g, res, false, &options, nullptr);
}

} // namespace

const std::vector<std::string>& igraphLayoutEngines() {
  static const std::vector<std::string> names{"fr", "kk", "drl"};
  return names;
}

bool computeIgraphLayout(unsigned int numberOfNodes, const std::vector<std::pair<unsigned int, unsigned int>>& edges,
                         const std::string& engine, LayoutControl* control, std::vector<Coord>& positions,
                         std::string& error) {
  const std::vector<std::string>& names = igraphLayoutEngines();
  if (std::find(names.begin(), names.end(), engine) == names.end()) {
    error = "Unknown igraph layout engine '" + engine + "'";
    return false;
  }
  for (const auto& ends : edges)
    if (ends.first >= numberOfNodes || ends.second >= numberOfNodes) {
      error = "An edge refers to a node that is not in the graph";
      return false;
    }
  positions.assign(numberOfNodes, Coord(0.f, 0.f, 0.f));
  if (numberOfNodes < 2) return true;

  IgraphSession session(control);
  igraph_vector_int_t endList;
  if (igraph_vector_int_init(&endList, igraph_integer_t(2 * edges.size())) != IGRAPH_SUCCESS) {
    error = "Not enough memory for the layout";
    return false;
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    VECTOR(endList)[2 * i] = edges[i].first;
    VECTOR(endList)[2 * i + 1] = edges[i].second;
  }
  igraph_t g;
  igraph_error_t status = igraph_create(&g, &endList, numberOfNodes, IGRAPH_UNDIRECTED);
  igraph_vector_int_destroy(&endList);
  if (status != IGRAPH_SUCCESS) {
    error = std::string("igraph cannot build the graph: ") + igraph_strerror(status);
    return false;
  }
  igraph_matrix_t res;
  status = igraph_matrix_init(&res, numberOfNodes, 2);
  if (status == IGRAPH_SUCCESS) {
    if (engine == "fr")
      status = runFruchtermanReingold(&g, &res, control);
    else if (engine == "kk")
      status = runKamadaKawai(&g, &res, control);
    else
      status = runDrl(&g, &res);
    if (status == IGRAPH_SUCCESS)
      for (unsigned int i = 0; i < numberOfNodes; ++i)
        positions[i] = Coord(float(MATRIX(res, i, 0)), float(MATRIX(res, i, 1)), 0.f);
    igraph_matrix_destroy(&res);
  }
  igraph_destroy(&g);
  if (status == IGRAPH_SUCCESS && control != nullptr && control->cancelled()) status = IGRAPH_INTERRUPTED;
  if (status != IGRAPH_SUCCESS) {
    error = status == IGRAPH_INTERRUPTED ? std::string("cancelled")
                                         : "The layout engine '" + engine + "' failed: " + igraph_strerror(status);
    positions.clear();
    return false;
  }
  if (control != nullptr) control->setProgress(1000);
  return true;
}

} // namespace zvr
