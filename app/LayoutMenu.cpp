/*
 * Builds a menu whose entries pass an engine name to the relayout callback, with an empty name for
 * the automatic choice. The entries are made once, in the constructor; at each opening
 * updateEngines finds the engines again by the name stored on their actions and checks them
 * against the current graph.
 */
#include "app/LayoutMenu.h"

#include "host/core/Graph.h"
#include "host/core/LayoutEngines.h"

#include <QAction>

namespace zavora {

namespace {
// Marks an engine's action with the engine's name, to find it again at each opening.
const char* const ENGINE_NAME = "layoutEngine";
} // namespace

// `relayout` lives on as copies inside the actions' lambdas, while `currentGraph` is kept as a
// member because each opening asks it again.
LayoutMenu::LayoutMenu(std::function<zvr::Graph*()> currentGraph, std::function<void(const QString&)> relayout,
                       QWidget* parent)
    : QMenu(tr("&Layout"), parent), currentGraph(std::move(currentGraph)) {
  setToolTipsVisible(true);
  addAction(tr("&Automatic"), this, [relayout] { relayout(QString()); });
  addSeparator();
  for (const zvr::LayoutEngine* engine : zvr::layoutEngines()) {
    const QString name = QString::fromStdString(engine->name());
    QAction* action = addAction(name, this, [relayout, name] { relayout(name); });
    action->setProperty(ENGINE_NAME, name);
  }
  connect(this, &QMenu::aboutToShow, this, &LayoutMenu::updateEngines);
}

void LayoutMenu::updateEngines() {
  zvr::Graph* graph = currentGraph ? currentGraph() : nullptr;
  for (QAction* action : actions()) {
    const QString name = action->property(ENGINE_NAME).toString();
    // "Automatic" and the separator carry no engine name, so they are left untouched.
    if (name.isEmpty()) continue;
    const zvr::LayoutEngine* engine = zvr::findLayoutEngine(name.toStdString());
    const std::string refusal = graph != nullptr && engine != nullptr
                                    ? zvr::layoutEngineRefusal(*engine, graph->numberOfNodes(), graph->numberOfEdges())
                                    : std::string();
    action->setEnabled(refusal.empty());
    // Restoring the plain name clears a refusal left from a larger graph.
    action->setToolTip(refusal.empty() ? name : QString::fromStdString(refusal));
  }
}

} // namespace zavora
