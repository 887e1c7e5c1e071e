#pragma once

#include "host/core/Plugin.h"

#include <string>

namespace zvr {

class Graph;
class DataSet;
class PropertyInterface;

/// Plug-in category of the algorithms that compute a property.
inline constexpr const char* PROPERTY_ALGORITHM_CATEGORY = "Property";

/// An algorithm run by name on a graph (see Graph::applyPropertyAlgorithm): check() then run().
/// It is made from an AlgorithmContext; a null context or another kind leaves every member null.
class Algorithm : public Plugin {
public:
  explicit Algorithm(const PluginContext* context);
  ~Algorithm() override {}

  /// Whether the algorithm can run on its graph with its parameters; when not, `errorMessage`
  /// says why. True by default.
  virtual bool check(std::string& errorMessage) { return true; }
  /// Computes the result; false on failure.
  virtual bool run() = 0;

protected:
  Graph* graph;
  PluginProgress* pluginProgress;
  DataSet* dataSet;
};

/// An algorithm whose output is the values of the property `result` (not owned).
class PropertyAlgorithm : public Algorithm {
public:
  explicit PropertyAlgorithm(const PluginContext* context);
  std::string category() const override { return PROPERTY_ALGORITHM_CATEGORY; }

protected:
  PropertyInterface* result;
};

/// Built in: "Reachable Sub-Graph". Parameters "distance" (unsigned int, default 5),
/// "direction" (int: 0 output edges, 1 input edges, 2 both; default 0) and "startingnodes"
/// (BooleanProperty*, required). The result, a BooleanProperty, is true for every node within
/// `distance` edges of a node true in "startingnodes" following the direction, and for every
/// edge whose two ends are so marked; false everywhere else. Linear in the size of the part
/// reached (its nodes and their edges) when "startingnodes" has the default false; otherwise a
/// walk of the graph's nodes is added to find the starting ones.
class ReachableSubGraphAlgorithm : public PropertyAlgorithm {
public:
  explicit ReachableSubGraphAlgorithm(const PluginContext* context);
  std::string name() const override { return "Reachable Sub-Graph"; }
  std::string author() const override { return "Zavora core"; }
  std::string date() const override { return "20/12/2026"; }
  std::string info() const override { return "Marks the elements within a distance of the starting nodes."; }
  std::string release() const override { return "1.0"; }
  std::string group() const override { return "Selection"; }
  bool check(std::string& errorMessage) override;
  bool run() override;
};

} // namespace zvr
