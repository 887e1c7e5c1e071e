#pragma once

#include <QMenu>
#include <QString>

#include <functional>

namespace zvr {
class Graph;
} // namespace zvr

namespace zavora {

/// The viewer's Layout menu: "Automatic", then every engine of the layout registry. Each time
/// it opens, an engine whose cost class is beyond the current graph's size is greyed out, its
/// tooltip saying why (zvr::layoutEngineRefusal, the answer the automatic choice follows).
class LayoutMenu : public QMenu {
  Q_OBJECT
public:
  /// `currentGraph` gives the graph shown (null when none); `relayout` lays it out with an
  /// engine ("" for the automatic choice).
  LayoutMenu(std::function<zvr::Graph*()> currentGraph, std::function<void(const QString&)> relayout,
             QWidget* parent = nullptr);

  /// Enables each engine that the current graph's size admits and greys out the others (all
  /// enabled without a graph). Linear in the number of engines.
  void updateEngines();

private:
  std::function<zvr::Graph*()> currentGraph;
};

} // namespace zavora
