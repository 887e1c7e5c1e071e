/*
 * Turns a text of actions into mouse and wheel events on the viewer's GL widget, so that a script
 * drives the view through the same event handling as a user. parseRenderActions() checks the
 * grammar without needing a view; checkNodes() then checks the node names against the panel's
 * graph, and run() carries out one action. For a node action, run() has locate() find a pixel
 * where the pointer would get that node; for an empty place it asks emptyPoint(). After each event
 * settle() lets the view catch up, so positions are computed from what is currently drawn.
 */
#include "app/RenderScript.h"

#include "app/GraphFile.h"
#include "app/ViewPanel.h"
#include "host/core/Graph.h"
#include "host/core/LayoutProperty.h"
#include "host/core/PropertyNames.h"
#include "host/core/SizeProperty.h"
#include "host/core/StringProperty.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/Interactor.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"
#include "host/ogl/SelectedEntity.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <limits>

namespace zavora {

namespace {

// An empty point keeps at least this many pixels from every node's centre.
const double EMPTY_CLEARANCE = 24.0;

// How many points of a node's shape are tried before it counts as hidden.
const int MAX_AIM_TRIES = 1200;

/// "+N" or "-N" as a count, with every step checked against MAX_NOTCHES.
bool parseNotches(const QString& amount, long long& notches) {
  // The sign is required: "+3" and "-3" pass, a plain "3" does not.
  static const QRegularExpression signedNumber("^[+-][0-9]+$");
  if (!signedNumber.match(amount).hasMatch()) return false;
  long long value = 0;
  for (int i = 1; i < amount.size(); ++i) {
    value = value * 10 + amount[i].digitValue();
    // Stopping at the first value over the limit keeps `value` from overflowing however many
    // digits follow. The result is then positive even for a negative amount, which is enough for
    // the caller, as it refuses counts beyond the limit either way.
    if (value > MAX_NOTCHES) {
      notches = MAX_NOTCHES + 1;
      return true;
    }
  }
  notches = amount[0] == '-' ? -value : value;
  return true;
}

// Removes white space around the text and then one pair of quotes. Spaces inside the quotes stay,
// so a name that begins or ends with a space can be written.
QString unquote(QString text) {
  text = text.trimmed();
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) text = text.mid(1, text.size() - 2);
  return text;
}

} // namespace

// Stops at the first bad action and returns false, with `actions` holding those read before it. An
// empty script, or one of only ';' and spaces, is valid and gives no actions. The split comes
// before quotes are looked at, so a ';' separates actions even inside quotes.
bool parseRenderActions(const QString& script, std::vector<RenderAction>& actions, QString& error) {
  actions.clear();
  for (const QString& part : script.split(';')) {
    const QString text = part.trimmed();
    if (text.isEmpty()) continue;
    RenderAction action;
    action.text = text;
    // Only the first white space ends the verb; later spaces belong to the argument, so `hover my
    // node` names the node "my node" without quotes.
    const int space = text.indexOf(QRegularExpression("\\s"));
    const QString verb = space < 0 ? text : text.left(space);
    const QString rest = space < 0 ? QString() : text.mid(space + 1).trimmed();
    auto fail = [&error, &text](const QString& why) {
      error = QStringLiteral("bad action '%1': %2").arg(text, why);
      return false;
    };

    if (verb == "hover" || verb == "click" || verb == "find") {
      action.kind = verb == "hover" ? RenderAction::HOVER : verb == "click" ? RenderAction::CLICK : RenderAction::FIND;
      action.node = unquote(rest).toStdString();
      if (action.node.empty()) return fail("a node name is needed");
    } else if (verb == "wheel") {
      action.kind = RenderAction::WHEEL;
      // The amount is what follows the last space, since the name may contain spaces: `"my node"
      // +3` gives the amount "+3" and the name "my node". Without a space the amount is empty and
      // parseNotches() refuses it, so rest.left() is never reached with -1.
      const int lastSpace = rest.lastIndexOf(QRegularExpression("\\s"));
      const QString amount = lastSpace < 0 ? QString() : rest.mid(lastSpace + 1);
      long long notches = 0;
      if (!parseNotches(amount, notches)) return fail("expected 'wheel NODE +N' or 'wheel NODE -N'");
      action.node = unquote(rest.left(lastSpace)).toStdString();
      if (action.node.empty()) return fail("a node name is needed");
      if (notches == 0) return fail("the wheel must turn by at least one notch");
      // This test also makes the narrowing cast to int below lossless.
      if (notches > MAX_NOTCHES || notches < -MAX_NOTCHES)
        return fail(QStringLiteral("the wheel turns by at most %1 notches either way").arg(MAX_NOTCHES));
      action.notches = static_cast<int>(notches);
    } else if (verb == "hover-empty" || verb == "click-empty") {
      action.kind = verb == "hover-empty" ? RenderAction::HOVER_EMPTY : RenderAction::CLICK_EMPTY;
      if (!rest.isEmpty()) return fail("takes no argument");
    } else if (verb == "set") {
      const QStringList words = rest.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
      if (words.size() != 2) return fail("expected 'set direction out|in|all' or 'set animation 1|2'");
      // Kept as text; run() maps it to the settings control to press.
      action.value = words[1];
      if (words[0] == "direction") {
        action.kind = RenderAction::SET_DIRECTION;
        if (action.value != "out" && action.value != "in" && action.value != "all")
          return fail("the direction is out, in or all");
      } else if (words[0] == "animation") {
        action.kind = RenderAction::SET_ANIMATION;
        if (action.value != "1" && action.value != "2") return fail("the animation is 1 or 2");
      } else {
        return fail("only 'direction' and 'animation' can be set");
      }
    } else {
      return fail("unknown action (hover, click, wheel, hover-empty, click-empty, set, find)");
    }
    actions.push_back(action);
  }
  return true;
}

// `widget` stays null when the view is not a GlMainView; run() then refuses any action before the
// widget is used.
RenderScriptRunner::RenderScriptRunner(ViewPanel* panel) : panel(panel), widget(nullptr) {
  if (auto* view = dynamic_cast<zvr::GlMainView*>(panel->view())) widget = view->getGlMainWidget();
}

bool RenderScriptRunner::checkNodes(const std::vector<RenderAction>& actions, QString& error) const {
  for (const RenderAction& action : actions) {
    // Actions without a node, such as hover-empty and set, have nothing to look up.
    if (action.node.empty()) continue;
    if (!nodeNamed(panel->view()->graph(), action.node).isValid()) {
      error = QStringLiteral("unknown node '%1' in action '%2'").arg(QString::fromStdString(action.node), action.text);
      return false;
    }
  }
  return true;
}

// Finds a pixel of the view where the pointer would get this node. It tries points of the node's
// box outwards from `centre` and writes `position` only on success. `coveringNode` must come in as
// UINT_MAX; it receives the first other node found on top at a tried point, which lets the caller
// tell "covered" from "nothing found at all".
bool RenderScriptRunner::visiblePoint(unsigned int nodeId, const QPointF& centre, QPoint& position,
                                      unsigned int& coveringNode) const {
  zvr::GlLayer* layer = widget->getScene()->getLayer("Main");
  zvr::Graph* shown = widget->getGraph();
  if (!layer || !shown) return false;
  // The nodes drawn at a point, as the interactors pick them (a 3 by 3 square around it, nearest
  // first): true when this node is the only one there; `picked` tells when the pick would still
  // take it, first among others (of nodes drawn at one place, the viewer's pick decides which
  // one the pointer gets).
  auto onlyThisNode = [&](const QPoint& q, bool& picked) {
    std::vector<zvr::SelectedEntity> hits;
    widget->getScene()->selectEntities(zvr::RenderingNodes, q.x() - 1, q.y() - 1, 3, 3, layer, hits);
    bool found = false, other = false, first = true;
    picked = false;
    for (const zvr::SelectedEntity& hit : hits) {
      // Other kinds of hits, and nodes inside another graph, are skipped without clearing `first`,
      // so they do not count as lying over the node.
      if (hit.getEntityType() != zvr::NODE_SELECTED || hit.getComplexEntityGraph() != shown) continue;
      if (hit.getComplexEntityId() != nodeId) {
        // The points are tried nearest to the centre first, so the node kept here is the one
        // covering the point closest to it.
        if (first && coveringNode == UINT_MAX) coveringNode = hit.getComplexEntityId();
        other = true;
      } else {
        found = true;
        // With hits 5 and 7 in that order, node 5 is picked but not alone; with 7 before 5 it is
        // neither, and 7 is noted as covering it.
        picked = first;
      }
      first = false;
    }
    return found && !other;
  };
  // The node's drawn box on screen, from its layout position and size.
  double rx = 4, ry = 4;
  // The layout and sizes the view draws with (a plot has its own).
  zvr::GlGraphComposite* composite = widget->getGraphComposite();
  zvr::LayoutProperty* layout = composite ? composite->getInputData()->getElementLayout() : nullptr;
  zvr::SizeProperty* sizes = composite ? composite->getInputData()->getElementSize() : nullptr;
  if (layout && sizes) {
    const zvr::node n(nodeId);
    const zvr::Coord p = layout->getNodeValue(n);
    const zvr::Size s = sizes->getNodeValue(n);
    // Half the width and height are added to the centre in scene units and both points are
    // projected, so the differences are half extents in pixels at the current zoom.
    const QPointF a = widget->sceneToScreen(p), b = widget->sceneToScreen(p + zvr::Coord(s.getW() / 2, s.getH() / 2, 0));
    rx = std::abs(b.x() - a.x());
    ry = std::abs(b.y() - a.y());
    // A node zoomed far beyond the view needs no more than the view searched.
    rx = std::isfinite(rx) ? std::clamp(rx, 1.0, 2.0 * widget->width()) : 4.0;
    // A value that is not finite falls back to 4 pixels. The lower bound of 1 still gives a node
    // smaller than a pixel a few points to try.
    ry = std::isfinite(ry) ? std::clamp(ry, 1.0, 2.0 * widget->height()) : 4.0;
  }
  // Points of the box by distance from the centre, on a grid fine enough for a small node.
  const double stepX = std::max(1.0, rx / 15), stepY = std::max(1.0, ry / 15);
  std::vector<QPoint> candidates;
  // The steps give at most 31 points a side, 961 in all. With rx = 60 the step is 4 and dx runs
  // from -60 to 60; with rx = 4 the step is 1, giving 9 columns.
  for (double dy = -ry; dy <= ry; dy += stepY)
    for (double dx = -rx; dx <= rx; dx += stepX) {
      const QPoint q = (centre + QPointF(dx, dy)).toPoint();
      if (widget->rect().contains(q)) candidates.push_back(q);
    }
  const QPoint middle = centre.toPoint();
  // The sort is stable, so points at equal distance keep their grid order and the same view gives
  // the same choice.
  std::stable_sort(candidates.begin(), candidates.end(), [&middle](const QPoint& a, const QPoint& b) {
    return (a - middle).manhattanLength() < (b - middle).manhattanLength();
  });
  // The grid starts at the box's edge and may step over the exact centre, so the centre is put in
  // front as the first try.
  if (widget->rect().contains(middle)) candidates.insert(candidates.begin(), middle);
  if (int(candidates.size()) > MAX_AIM_TRIES) candidates.resize(MAX_AIM_TRIES);
  // A point of its own first; else one where the pick takes it over the others.
  bool pickedSomewhere = false;
  QPoint pickedAt;
  for (const QPoint& q : candidates) {
    bool picked = false;
    if (onlyThisNode(q, picked)) {
      position = q;
      return true;
    }
    // Remembers the first such point, the nearest to the centre, but goes on looking for one the
    // node has to itself.
    if (picked && !pickedSomewhere) {
      pickedSomewhere = true;
      pickedAt = q;
    }
  }
  if (!pickedSomewhere) return false;
  position = pickedAt;
  return true;
}

// An unknown name gives an invalid node, which the other overload reports as not shown.
bool RenderScriptRunner::locate(const std::string& name, QPoint& position, QString& error, bool* hidden) const {
  return locate(nodeNamed(panel->view()->graph(), name), name, position, error, hidden);
}

// Finds the pixel to aim at for node `n`; `name` serves only the messages. The node's centre must
// lie in the view, even when another part of it would be visible. `hidden`, when given, becomes
// true only if another node covers it; run() passes its `badArgument` here, so that case counts as
// a wrong request and the others as plain failures.
bool RenderScriptRunner::locate(zvr::node n, const std::string& name, QPoint& position, QString& error,
                                bool* hidden) const {
  if (hidden) *hidden = false;
  QPointF p;
  if (!n.isValid() || !widget->nodeScreenPosition(n, p)) {
    error = QStringLiteral("node '%1' is not shown").arg(QString::fromStdString(name));
    return false;
  }
  // Checked before toPoint(), whose int coordinates could not hold such values; 1e9 is within the
  // range of a 32-bit int.
  if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || std::abs(p.x()) > 1e9 || std::abs(p.y()) > 1e9) {
    error = QStringLiteral("node '%1' is outside the view").arg(QString::fromStdString(name));
    return false;
  }
  position = p.toPoint();
  QPointF drawn;
  // Where the graph itself draws the node, aim at a part of it that nothing else covers; an
  // overlay's nodes are not in the scene's picking index, so there the centre is taken.
  const bool inGraph = widget->nodeLayoutScreenPosition(n, drawn) && std::abs(drawn.x() - p.x()) < 0.5 &&
                       std::abs(drawn.y() - p.y()) < 0.5 && widget->getGraph() == panel->view()->graph();
  if (inGraph && widget->rect().contains(position)) {
    // Nothing of the node found and nothing over it (a node drawn too small to pick): the centre.
    unsigned int covering = UINT_MAX;
    // visiblePoint() leaves `position` alone when it fails, so if no covering node was found
    // either, the centre set above remains the aim.
    if (!visiblePoint(n.id, p, position, covering) && covering != UINT_MAX) {
      auto* names = dynamic_cast<zvr::StringProperty*>(panel->view()->graph()->getProperty("name"));
      const QString other = covering == UINT_MAX || !names
                                ? QStringLiteral("another node")
                                : QString::fromStdString(names->getNodeValue(zvr::node(covering)));
      error = QStringLiteral("node %1 is hidden under %2").arg(QString::fromStdString(name), other);
      if (hidden) *hidden = true;
      return false;
    }
  }
  if (!widget->rect().contains(position)) {
    error = QStringLiteral("node '%1' is outside the view (at %2, %3)")
                .arg(QString::fromStdString(name))
                .arg(position.x())
                .arg(position.y());
    return false;
  }
  return true;
}

// Finds a pixel that is clear of nodes and edges, taking the first candidate that passes. It fails
// when the view is too crowded, and writes `position` only on success.
bool RenderScriptRunner::emptyPoint(QPoint& position, QString& error) const {
  std::vector<QPointF> nodes;
  if (zvr::Graph* graph = panel->view()->graph()) {
    for (zvr::node n : zvr::iterate(graph->getNodes())) {
      QPointF p;
      if (widget->nodeScreenPosition(n, p)) nodes.push_back(p);
    }
  }
  auto clear = [&](const QPoint& candidate) {
    // The distance test covers nodes by their centres, including those too small to pick; the pick
    // below catches edges and the outer parts of large nodes.
    for (const QPointF& p : nodes)
      if (std::hypot(p.x() - candidate.x(), p.y() - candidate.y()) < EMPTY_CLEARANCE) return false;
    zvr::SelectedEntity hit;
    return !widget->pickNodesEdges(candidate.x(), candidate.y(), hit);
  };
  // Corners and side middles first (usually empty), then a grid.
  const int w = widget->width(), h = widget->height(), inset = 8;
  std::vector<QPoint> candidates = {{inset, inset},         {w - inset, inset}, {inset, h - inset},
                                    {w - inset, h - inset}, {w / 2, inset},     {w / 2, h - inset},
                                    {inset, h / 2},         {w - inset, h / 2}};
  // A point each 16 pixels from the inset on: a view of 800x600 gives 50 columns and 37 rows, 1850
  // points.
  for (int y = inset; y < h; y += 16)
    for (int x = inset; x < w; x += 16)
      candidates.emplace_back(x, y);
  for (const QPoint& candidate : candidates) {
    if (clear(candidate)) {
      position = candidate;
      return true;
    }
  }
  error = QStringLiteral("the view has no empty place");
  return false;
}

void RenderScriptRunner::move(const QPoint& position) {
  QMouseEvent event(QEvent::MouseMove, position, widget->mapTo(widget->window(), position),
                    widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  settle();
}

// The pointer is moved there first, so the view sees a hover before the press, as with a real
// mouse. Each step is settled before the next, so that the release meets the state the press has
// produced.
void RenderScriptRunner::click(const QPoint& position) {
  move(position);
  const QPointF windowPosition = widget->mapTo(widget->window(), position);
  const QPointF global = widget->mapToGlobal(position);
  QMouseEvent press(QEvent::MouseButtonPress, position, windowPosition, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  settle();
  // For a release Qt gives the buttons still held, so the state is NoButton here while the press
  // has LeftButton.
  QMouseEvent release(QEvent::MouseButtonRelease, position, windowPosition, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  settle();
}

// `delta` is the vertical angle in eighths of a degree, 120 for one notch of a usual wheel; a
// positive one turns the wheel away from the user.
void RenderScriptRunner::wheel(const QPoint& position, int delta) {
  QWheelEvent event(QPointF(position), QPointF(widget->mapToGlobal(position)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
  settle();
}

// Presses a radio button in the settings of the active interactor, found by its object name. It
// therefore depends on which interactor is active: with no interactor, no settings or no such
// button it fails with a message.
bool RenderScriptRunner::clickPanelButton(const QString& objectName, QString& error) {
  zvr::Interactor* interactor = panel->view()->activeInteractor();
  QWidget* settings = interactor ? interactor->configurationWidget() : nullptr;
  QRadioButton* button = settings ? settings->findChild<QRadioButton*>(objectName) : nullptr;
  if (!button) {
    error = QStringLiteral("the active tool's settings have no control '%1'").arg(objectName);
    return false;
  }
  button->click();
  settle();
  return true;
}

void RenderScriptRunner::settle() {
  // Deliver what the event started (timers, deferred repaints), then show the result.
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
  widget->redraw();
}

// Carries out one action and returns false with `error` set when it cannot. `badArgument` has a
// meaning only then: the 'set' cases set it before trying, so it can be true after a success.
bool RenderScriptRunner::run(const RenderAction& action, QString& error, bool& badArgument) {
  badArgument = false;
  if (!widget) {
    error = QStringLiteral("the view has no GL widget to send events to");
    return false;
  }
  QPoint position;
  switch (action.kind) {
  case RenderAction::HOVER:
    if (!locate(action.node, position, error, &badArgument)) return false;
    move(position);
    return true;
  case RenderAction::CLICK:
    if (!locate(action.node, position, error, &badArgument)) return false;
    click(position);
    return true;
  case RenderAction::WHEEL: {
    // One event per notch, as a wheel sends them, aimed again each time; past the first few,
    // as many notches per event as the event's angle can carry.
    const long long total = std::llabs(static_cast<long long>(action.notches));
    // The largest number of notches whose angle fits an int: 2147483647 / 120 = 17895697, and
    // 17895697 * 120 = 2147483640.
    const long long perBigEvent = std::numeric_limits<int>::max() / 120;
    long long sent = 0;
    for (int i = 0; sent < total; ++i) {
      // A wheel turn may zoom or shift the view and so move the node, hence a new position before
      // each event. If the node leaves the view or gets covered midway, the action fails with the
      // earlier notches already applied.
      if (!locate(action.node, position, error, &badArgument)) return false;
      if (i == 0) move(position);
      // After the single-notch events, one event takes the whole remainder if it fits. The minimum
      // with `total - sent` makes the loop end exactly at `total`.
      const long long step = i < SINGLE_NOTCH_EVENTS ? 1 : std::min(perBigEvent, total - sent);
      wheel(position, static_cast<int>((action.notches > 0 ? 120 : -120) * step));
      sent += step;
    }
    return true;
  }
  case RenderAction::HOVER_EMPTY:
    if (!emptyPoint(position, error)) return false;
    move(position);
    return true;
  case RenderAction::CLICK_EMPTY:
    if (!emptyPoint(position, error)) return false;
    click(position);
    return true;
  case RenderAction::SET_DIRECTION: {
    const QString name = action.value == "out" ? "outputEdgesRB" : action.value == "in" ? "inputEdgesRB" : "allEdgesRB";
    badArgument = true;
    return clickPanelButton(name, error);
  }
  case RenderAction::FIND:
    if (!finder) {
      error = QStringLiteral("'find' needs the viewer's window");
      badArgument = true;
      return false;
    }
    // `badArgument` stays false here: the finder was there and was asked, so its refusal counts as
    // a failure of the run.
    if (!finder(action.node, error)) return false;
    settle();
    return true;
  case RenderAction::SET_ANIMATION:
    badArgument = true;
    return clickPanelButton(action.value == "1" ? "bagAnimation1" : "bagAnimation2", error);
  }
  return false;
}

} // namespace zavora
