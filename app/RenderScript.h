#pragma once

#include "host/core/Node.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace zvr {
class Graph;
class GlMainWidget;
} // namespace zvr

namespace zavora {

class ViewPanel;

/// One step of `zavora render --actions`.
struct RenderAction {
  enum Kind { HOVER, CLICK, WHEEL, HOVER_EMPTY, CLICK_EMPTY, SET_DIRECTION, SET_ANIMATION, FIND };
  Kind kind = HOVER;
  std::string node; // HOVER, CLICK, WHEEL, FIND: the node's DOT name
  int notches = 0;  // WHEEL: signed number of wheel notches, at most MAX_NOTCHES either way
  QString value;    // SET_DIRECTION: out, in or all; SET_ANIMATION: 1 or 2
  QString text;     // the action as written, for messages
};

/// The most notches one `wheel` action may turn, either way.
inline constexpr long long MAX_NOTCHES = 2147483647;

/// Parses "ACTION; ACTION; ...": `hover NODE`, `click NODE`, `wheel NODE +N|-N`, `hover-empty`,
/// `click-empty`, `set direction out|in|all`, `set animation 1|2`, `find NODE`. A node name may be quoted
/// ("a b"). A wheel count beyond MAX_NOTCHES is refused. Empty actions are skipped. Returns false with a one-line `error` naming the faulty
/// action.
bool parseRenderActions(const QString& script, std::vector<RenderAction>& actions, QString& error);

/// Plays actions on the active interactor of a view panel as real toolkit events sent to the
/// view's GL widget, at each node's current on-screen position (GlMainWidget::
/// nodeScreenPosition, which follows interactor overlays). Where the graph itself draws the node
/// (no overlay moved it), the events go to a point of the node's drawn shape that no other node
/// covers, the centre when it is free, else to one where the viewer's pick takes it over the
/// nodes it shares the point with (of nodes drawn at one place, the one the pointer gets); a
/// node that the pick passes over everywhere is refused ("node X is hidden under Y", a bad
/// argument). Each action returns when the interactor has finished handling it,
/// animations included.
///
/// A wheel action sends one event per notch, as a wheel does, for its first
/// SINGLE_NOTCH_EVENTS notches; the rest go in events of many notches each (as a fast spin
/// sends them), so that a huge count ends after a few hundred events.
class RenderScriptRunner {
public:
  explicit RenderScriptRunner(ViewPanel* panel);

  static constexpr int SINGLE_NOTCH_EVENTS = 64;

  /// What `find NODE` does (the window's find); without one, `find` is refused.
  using Finder = std::function<bool(const std::string& node, QString& error)>;
  void setFinder(Finder f) { finder = std::move(f); }

  /// Checks that every node named by `actions` exists in the graph shown. False with `error`.
  bool checkNodes(const std::vector<RenderAction>& actions, QString& error) const;
  /// Plays `action`. False with a one-line `error` when it cannot be played (a node off screen,
  /// a control the interactor's panel lacks); `badArgument` tells whether the action itself
  /// was at fault (exit code 2) rather than the run (exit code 1).
  bool run(const RenderAction& action, QString& error, bool& badArgument);

  /// Where events aimed at node `name` go (see the class comment). False with `error` when the
  /// node is not shown, is outside the view, or is hidden (`hidden` then set).
  bool locate(const std::string& name, QPoint& position, QString& error, bool* hidden = nullptr) const;
  /// The same for node `n` itself (`name` only names it in the messages): a node found another
  /// way (by its label, or one of several of the same name) is aimed at, not the first of its name.
  bool locate(zvr::node n, const std::string& name, QPoint& position, QString& error, bool* hidden = nullptr) const;
  /// A pointer move to `position`, then a left press and release there; each followed by the
  /// events it started.
  void move(const QPoint& position);
  void click(const QPoint& position);

private:
  bool visiblePoint(unsigned int nodeId, const QPointF& centre, QPoint& position, unsigned int& coveringNode) const;
  bool emptyPoint(QPoint& position, QString& error) const;
  void wheel(const QPoint& position, int delta);
  bool clickPanelButton(const QString& objectName, QString& error);
  void settle();

  ViewPanel* panel;
  zvr::GlMainWidget* widget;
  Finder finder;
};

} // namespace zavora
