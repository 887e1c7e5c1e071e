/*
 * Runs a caller-supplied igraph layout call on a graph built from the input's edge list and copies
 * the resulting two columns into positions with z = 0. Input checks and trivial graphs are settled
 * first, without touching igraph. After that a Session holds the mutex and installs the handlers,
 * which reach the caller's control through one shared pointer. Each later failure becomes an
 * igraph status, and the end of the function turns that status into the error text.
 */
#include "host/core/internal/IgraphSession.h"

#include "host/core/LayoutControl.h"

#include <algorithm>
#include <cmath>

namespace zvr {
namespace internal {

namespace {

std::mutex igraphMutex;
LayoutControl* activeControl = nullptr; // read by the handlers; set under igraphMutex

igraph_error_t onProgress(const char*, igraph_real_t percent, void*) {
  // Scales percent to thousandths, so 42.5 is reported as 425; the clamp keeps the result within 0
  // to 1000.
  if (activeControl != nullptr) activeControl->setProgress(static_cast<int>(10 * std::clamp(percent, 0.0, 100.0)));
  return IGRAPH_SUCCESS;
}

igraph_error_t onInterruption(void*) {
  return activeControl != nullptr && activeControl->cancelled() ? IGRAPH_INTERRUPTED : IGRAPH_SUCCESS;
}

/// Holds igraphMutex and this process's handlers for its lifetime.
class Session {
public:
  explicit Session(LayoutControl* control) : lock(igraphMutex) {
    // Set before the handlers are installed, so that they never see the control of an earlier run.
    activeControl = control;
    previousError = igraph_set_error_handler(igraph_error_handler_ignore);
    previousWarning = igraph_set_warning_handler(igraph_warning_handler_ignore);
    previousProgress = igraph_set_progress_handler(onProgress);
    previousInterruption = igraph_set_interruption_handler(onInterruption);
    igraph_rng_seed(igraph_rng_default(), 20261221);
  }
  ~Session() {
    // An interrupted engine returns without freeing what it registered for clean-up (igraph
    // 0.10 frees it only on an error): free it here, the stack holds nothing of ours.
    if (IGRAPH_FINALLY_STACK_SIZE() > 0) IGRAPH_FINALLY_FREE();
    igraph_set_interruption_handler(previousInterruption);
    igraph_set_progress_handler(previousProgress);
    igraph_set_warning_handler(previousWarning);
    igraph_set_error_handler(previousError);
    activeControl = nullptr;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

private:
  // Being a member, it is released only after the destructor body has restored the previous
  // handlers and cleared activeControl.
  std::unique_lock<std::mutex> lock;
  igraph_error_handler_t* previousError;
  igraph_warning_handler_t* previousWarning;
  igraph_progress_handler_t* previousProgress;
  igraph_interruption_handler_t* previousInterruption;
};

} // namespace

bool runIgraphLayout(const LayoutInput& input, LayoutControl* control, const std::string& engineName,
                     const std::function<igraph_error_t(const igraph_t*, igraph_matrix_t*)>& call,
                     std::vector<Coord>& positions, std::string& error) {
  const unsigned int n = input.numberOfNodes;
  for (const auto& ends : input.edges)
    if (ends.first >= n || ends.second >= n) {
      error = "An edge refers to a node that is not in the graph";
      return false;
    }
  // From here a graph of zero or one node succeeds with its node at the origin, and a cancel
  // before the start leaves these zeros in place.
  positions.assign(n, Coord(0.f, 0.f, 0.f));
  if (control != nullptr && control->cancelled()) {
    error = "cancelled";
    return false;
  }
  if (n < 2) return true;

  Session session(control);
  igraph_vector_int_t endList;
  if (igraph_vector_int_init(&endList, igraph_integer_t(2 * input.edges.size())) != IGRAPH_SUCCESS) {
    error = "Not enough memory for the layout";
    return false;
  }
  for (std::size_t i = 0; i < input.edges.size(); ++i) {
    // Endpoints lie flat in pairs: edges (0,1) and (1,2) become 0, 1, 1, 2.
    VECTOR(endList)[2 * i] = input.edges[i].first;
    VECTOR(endList)[2 * i + 1] = input.edges[i].second;
  }
  igraph_t g;
  igraph_error_t status = igraph_create(&g, &endList, n, IGRAPH_UNDIRECTED);
  igraph_vector_int_destroy(&endList);
  if (status != IGRAPH_SUCCESS) {
    error = std::string("igraph cannot build the graph: ") + igraph_strerror(status);
    return false;
  }
  igraph_matrix_t res;
  // If this fails, the call and the matrix's destruction are both skipped, but the graph is still
  // destroyed below.
  status = igraph_matrix_init(&res, n, 2);
  if (status == IGRAPH_SUCCESS) {
    status = call(&g, &res);
    if (status == IGRAPH_SUCCESS)
      for (unsigned int i = 0; i < n; ++i) positions[i] = Coord(float(MATRIX(res, i, 0)), float(MATRIX(res, i, 1)), 0.f);
    igraph_matrix_destroy(&res);
  }
  igraph_destroy(&g);
  // A cancel that the engine did not notice before finishing still counts as cancelled.
  if (status == IGRAPH_SUCCESS && control != nullptr && control->cancelled()) status = IGRAPH_INTERRUPTED;
  // Tested after the narrowing to float, so a double too large for a float is caught here as well
  // as NaN.
  if (status == IGRAPH_SUCCESS &&
      !std::all_of(positions.begin(), positions.end(), [](const Coord& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }))
    status = IGRAPH_FAILURE;
  if (status != IGRAPH_SUCCESS) {
    error = status == IGRAPH_INTERRUPTED ? std::string("cancelled")
                                         : "The layout engine '" + engineName + "' failed: " + igraph_strerror(status);
    positions.clear();
    return false;
  }
  return true;
}

} // namespace internal
} // namespace zvr
