#pragma once

#include "host/core/Plugin.h"

#include <QCursor>
#include <QObject>
#include <QString>

#include <string>

class QAction;
class QWidget;

namespace zvr {

class View;

/// The category under which interactor plug-ins register. Built, through the toolkit's
/// translation, during the static initialisation of each library that includes this header, so
/// every plug-in library carries its own copy made when it is loaded.
static const std::string INTERACTOR_CATEGORY = QObject::tr("Interactor").toStdString();

/// Resource path of the icon that interactor plug-ins show by default (a resource of
/// libzavora-gui).
inline constexpr const char* DEFAULT_INTERACTOR_ICON = ":/zavora/gui/icons/32/plugin_interactor.png";

/// A tool of a view: it reacts to the events of the view's widget and may draw over it.
///
/// How a view uses an interactor (see View): the view creates it through the plug-in lister,
/// calls construct() once, and, each time the interactor is made active, setView(view) then
/// install(widget); when another interactor becomes active, uninstall(). The view owns and
/// deletes it.
///
/// The virtual operations below keep this declaration order; plug-ins are built against it.
/// Query operations are const: an interactor that creates something lazily on the first query
/// (a wrapper creating the interactor it forwards to) keeps that pointer `mutable`.
class Interactor : public QObject, public Plugin {
  Q_OBJECT
public:
  Interactor();
  ~Interactor() override;

  /// INTERACTOR_CATEGORY, as built by libzavora-gui.
  std::string category() const override;
  /// DEFAULT_INTERACTOR_ICON.
  std::string icon() const override;
  /// True when the interactor can work in the view registered under `viewName` (exact,
  /// case-sensitive names such as "Node Link Diagram view").
  virtual bool isCompatible(const std::string& viewName) const = 0;
  /// The settings panel, or null when the interactor has none. The interactor keeps the
  /// ownership; a host that shows the panel reparents it only while it is shown.
  virtual QWidget* configurationWidget() const;
  /// Order in the interactor bar: higher first. 0 by default.
  virtual unsigned int priority() const;
  /// The action representing the interactor in a view's interactor bar; null by default.
  /// Owned by the interactor.
  virtual QAction* action() const;
  /// The view given by the last setView(), or null.
  virtual View* view() const;
  /// The cursor the view's widget shows while the interactor is active.
  virtual QCursor cursor() const;
  /// Creates the interactor's parts (components, settings panel). Called once by the host
  /// after creation, before any other operation but the queries. Does nothing by default.
  virtual void construct();
  /// The view the interactor works in from now on. Does nothing by default.
  virtual void setView(View* view);
  /// Starts filtering the events of `target` (the view's widget). Does nothing by default.
  virtual void install(QObject* target);
  /// Stops filtering events. Does nothing by default.
  virtual void uninstall();
  /// The graph was changed behind the interactor's back (an undo). Does nothing by default.
  virtual void undoIsDone();

  /// Passes every event on (returns false).
  bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zvr
