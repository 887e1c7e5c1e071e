#include "app/RenderScript.h"

#include "app/GraphFile.h"
#include "app/ViewPanel.h"
#include "host/core/Graph.h"
#include "host/gui/GlMainView.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/Interactor.h"
#include "host/ogl/SelectedEntity.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QWheelEvent>

#include <cmath>

namespace zavora {

namespace {

// An empty point keeps at least this many pixels from every node's centre.
const double EMPTY_CLEARANCE = 24.0;

QString unquote(QString text) {
  text = text.trimmed();
  if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) text = text.mid(1, text.size() - 2);
  return text;
}

} // namespace

bool parseRenderActions(const QString& script, std::vector<RenderAction>& actions, QString& error) {
  actions.clear();
  for (const QString& part : script.split(';')) {
    const QString text = part.trimmed();
    if (text.isEmpty()) continue;
    RenderAction action;
    action.text = text;
    const int space = text.indexOf(QRegularExpression("\\s"));
    const QString verb = space < 0 ? text : text.left(space);
    const QString rest = space < 0 ? QString() : text.mid(space + 1).trimmed();
    auto fail = [&error, &text](const QString& why) {
      error = QStringLiteral("bad action '%1': %2").arg(text, why);
      return false;
    };

    if (verb == "hover" || verb == "click") {
      action.kind = verb == "hover" ? RenderAction::HOVER : RenderAction::CLICK;
      action.node = unquote(rest).toStdString();
      if (action.node.empty()) return fail("a node name is needed");
    } else if (verb == "wheel") {
      action.kind = RenderAction::WHEEL;
      const int lastSpace = rest.lastIndexOf(QRegularExpression("\\s"));
      const QString amount = lastSpace < 0 ? QString() : rest.mid(lastSpace + 1);
      static const QRegularExpression signedNumber("^[+-][0-9]+$");
      if (!signedNumber.match(amount).hasMatch()) return fail("expected 'wheel NODE +N' or 'wheel NODE -N'");
      action.notches = amount.toInt();
      action.node = unquote(rest.left(lastSpace)).toStdString();
      if (action.node.empty()) return fail("a node name is needed");
      if (action.notches == 0) return fail("the wheel must turn by at least one notch");
    } else if (verb == "hover-empty" || verb == "click-empty") {
      action.kind = verb == "hover-empty" ? RenderAction::HOVER_EMPTY : RenderAction::CLICK_EMPTY;
      if (!rest.isEmpty()) return fail("takes no argument");
    } else if (verb == "set") {
      const QStringList words = rest.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
      if (words.size() != 2) return fail("expected 'set direction out|in|all' or 'set animation 1|2'");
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
      return fail("unknown action (hover, click, wheel, hover-empty, click-empty, set)");
    }
    actions.push_back(action);
  }
  return true;
}

RenderScriptRunner::RenderScriptRunner(ViewPanel* panel) : panel(panel), widget(nullptr) {
  if (auto* view = dynamic_cast<zvr::GlMainView*>(panel->view())) widget = view->getGlMainWidget();
}

bool RenderScriptRunner::checkNodes(const std::vector<RenderAction>& actions, QString& error) const {
  for (const RenderAction& action : actions) {
    if (action.node.empty()) continue;
    if (!nodeNamed(panel->view()->graph(), action.node).isValid()) {
      error = QStringLiteral("unknown node '%1' in action '%2'").arg(QString::fromStdString(action.node), action.text);
      return false;
    }
  }
  return true;
}

bool RenderScriptRunner::locate(const std::string& name, QPoint& position, QString& error) const {
  const zvr::node n = nodeNamed(panel->view()->graph(), name);
  QPointF p;
  if (!n.isValid() || !widget->nodeScreenPosition(n, p)) {
    error = QStringLiteral("node '%1' is not shown").arg(QString::fromStdString(name));
    return false;
  }
  position = p.toPoint();
  if (!widget->rect().contains(position)) {
    error = QStringLiteral("node '%1' is outside the view (at %2, %3)")
                .arg(QString::fromStdString(name))
                .arg(position.x())
                .arg(position.y());
    return false;
  }
  return true;
}

bool RenderScriptRunner::emptyPoint(QPoint& position, QString& error) const {
  std::vector<QPointF> nodes;
  if (zvr::Graph* graph = panel->view()->graph()) {
    for (zvr::node n : zvr::iterate(graph->getNodes())) {
      QPointF p;
      if (widget->nodeScreenPosition(n, p)) nodes.push_back(p);
    }
  }
  auto clear = [&](const QPoint& candidate) {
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

void RenderScriptRunner::click(const QPoint& position) {
  move(position);
  const QPointF windowPosition = widget->mapTo(widget->window(), position);
  const QPointF global = widget->mapToGlobal(position);
  QMouseEvent press(QEvent::MouseButtonPress, position, windowPosition, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  settle();
  QMouseEvent release(QEvent::MouseButtonRelease, position, windowPosition, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  settle();
}

void RenderScriptRunner::wheel(const QPoint& position, int delta) {
  QWheelEvent event(QPointF(position), QPointF(widget->mapToGlobal(position)), QPoint(), QPoint(0, delta),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
  settle();
}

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

bool RenderScriptRunner::run(const RenderAction& action, QString& error, bool& badArgument) {
  badArgument = false;
  if (!widget) {
    error = QStringLiteral("the view has no GL widget to send events to");
    return false;
  }
  QPoint position;
  switch (action.kind) {
  case RenderAction::HOVER:
    if (!locate(action.node, position, error)) return false;
    move(position);
    return true;
  case RenderAction::CLICK:
    if (!locate(action.node, position, error)) return false;
    click(position);
    return true;
  case RenderAction::WHEEL:
    // One event per notch, as a wheel sends them, aimed again each time.
    for (int i = 0; i < std::abs(action.notches); ++i) {
      if (!locate(action.node, position, error)) return false;
      if (i == 0) move(position);
      wheel(position, action.notches > 0 ? 120 : -120);
    }
    return true;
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
  case RenderAction::SET_ANIMATION:
    badArgument = true;
    return clickPanelButton(action.value == "1" ? "bagAnimation1" : "bagAnimation2", error);
  }
  return false;
}

} // namespace zavora
