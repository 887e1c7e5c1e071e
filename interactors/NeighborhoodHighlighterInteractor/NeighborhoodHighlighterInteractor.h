#pragma once

#include "host/core/Plugin.h"
#include "host/gui/InteractorComposite.h"

#include <QPointer>

#include <string>

class NeighborhoodHighlighterConfigWidget;

namespace zvr {

/// The neighbourhood highlighter tool of the node-link diagram view: a composite of the host's
/// pan-and-zoom navigator and one NeighborhoodHighlighter, with its settings panel.
///
/// The action shows the embedded icon ":/i_neighborhood_highlighter.png" and the text
/// "Highlight node neighborhood". An interactor made before the toolkit's GUI application
/// object exists (the lister's probe while the library loads) has an empty icon: a pixmap cannot
/// be made then.
class NeighborhoodHighlighterInteractor : public GLInteractorComposite {
  Q_OBJECT
public:
  /// `context` is not used. No component or panel exists until construct().
  explicit NeighborhoodHighlighterInteractor(const PluginContext* context = nullptr);
  /// Deletes the settings panel (unless someone deleted it already), then the components.
  ~NeighborhoodHighlighterInteractor() override;

  /// True exactly for "Node Link Diagram view" (whole string, case-sensitive).
  bool isCompatible(const std::string& viewName) const override;
  /// The panel made by construct(); null before. Owned by the interactor.
  QWidget* configurationWidget() const override;
  /// 0.
  unsigned int priority() const override;
  /// Creates, in this order: the settings panel (no parent), a MousePanNZoomNavigator (first
  /// component) and a NeighborhoodHighlighter given that panel (second component). A second
  /// call does nothing.
  void construct() override;

  std::string name() const override;
  std::string group() const override;
  std::string author() const override;
  std::string date() const override;
  std::string info() const override;
  std::string release() const override;
  std::string zavoraRelease() const override;

private:
  // Guarded: a host may delete a panel it reparented before the interactor goes.
  QPointer<NeighborhoodHighlighterConfigWidget> configWidget;
  bool constructed = false;
};

/// Common forwarding part of the tools offered in the other views: it owns no component and
/// forwards the interactor operations to a NeighborhoodHighlighterInteractor of its own,
/// created by name through the plug-in lister on the first forwarded call, kept as the
/// wrapper's child and deleted with it. Its plug-in information (but group()) and isCompatible() are its own and never
/// create the wrapped interactor.
///
/// When the lister yields no interactor of that name, every forwarded call answers a neutral
/// value (null, 0, false, an empty string, the arrow cursor) or does nothing; a later call
/// tries the lister again.
class NeighborhoodHighlighterInteractorWrapper : public Interactor {
  Q_OBJECT
public:
  NeighborhoodHighlighterInteractorWrapper();
  ~NeighborhoodHighlighterInteractorWrapper() override;

  QWidget* configurationWidget() const override;
  unsigned int priority() const override;
  QAction* action() const override;
  View* view() const override;
  QCursor cursor() const override;
  void construct() override;
  void setView(View* view) override;
  void install(QObject* target) override;
  void uninstall() override;
  void undoIsDone() override;

  /// The wrapped interactor's group ("Navigation"), or "" when there is none.
  std::string group() const override;
  std::string author() const override;
  std::string date() const override;
  std::string info() const override;
  std::string release() const override;
  std::string zavoraRelease() const override;

  /// The wrapped interactor, created first when there is none yet; null when the lister
  /// cannot make one. Owned by the wrapper.
  Interactor* getComponent() const;

private:
  mutable Interactor* _component = nullptr;
};

/// The tool in the histogram view.
class HistogramNeighborhoodHighlighterInteractor : public NeighborhoodHighlighterInteractorWrapper {
  Q_OBJECT
public:
  /// `context` is not used; the wrapped interactor is not created yet.
  explicit HistogramNeighborhoodHighlighterInteractor(const PluginContext* context = nullptr);
  ~HistogramNeighborhoodHighlighterInteractor() override;

  /// True exactly for "Histogram view".
  bool isCompatible(const std::string& viewName) const override;
  std::string name() const override;
};

/// The tool in the 2D scatter-plot view.
class ScatterPlotNeighborhoodHighlighterInteractor : public NeighborhoodHighlighterInteractorWrapper {
  Q_OBJECT
public:
  /// `context` is not used; the wrapped interactor is not created yet.
  explicit ScatterPlotNeighborhoodHighlighterInteractor(const PluginContext* context = nullptr);
  ~ScatterPlotNeighborhoodHighlighterInteractor() override;

  /// True exactly for "Scatter Plot 2D view".
  bool isCompatible(const std::string& viewName) const override;
  std::string name() const override;
};

/// Factories: each makes a new interactor of its kind with the context it is given (the caller
/// owns it). Their global instances register themselves with the PluginLister while the
/// library loads, and unregister when it is unloaded.
class NeighborhoodHighlighterInteractorFactory : public FactoryInterface {
public:
  NeighborhoodHighlighterInteractorFactory();
  ~NeighborhoodHighlighterInteractorFactory() override;
  Plugin* createPluginObject(PluginContext* context) override;
};

class HistogramNeighborhoodHighlighterInteractorFactory : public FactoryInterface {
public:
  HistogramNeighborhoodHighlighterInteractorFactory();
  ~HistogramNeighborhoodHighlighterInteractorFactory() override;
  Plugin* createPluginObject(PluginContext* context) override;
};

class ScatterPlotNeighborhoodHighlighterInteractorFactory : public FactoryInterface {
public:
  ScatterPlotNeighborhoodHighlighterInteractorFactory();
  ~ScatterPlotNeighborhoodHighlighterInteractorFactory() override;
  Plugin* createPluginObject(PluginContext* context) override;
};

} // namespace zvr

/// The factory instances, exported under these plain names (C linkage). Constructed, and so
/// registered, in this order while the library loads, after its resource collection.
extern "C" {
extern Q_DECL_EXPORT zvr::NeighborhoodHighlighterInteractorFactory NeighborhoodHighlighterInteractorFactoryInitializer;
extern Q_DECL_EXPORT zvr::ScatterPlotNeighborhoodHighlighterInteractorFactory
    ScatterPlotNeighborhoodHighlighterInteractorFactoryInitializer;
extern Q_DECL_EXPORT zvr::HistogramNeighborhoodHighlighterInteractorFactory
    HistogramNeighborhoodHighlighterInteractorFactoryInitializer;
}
