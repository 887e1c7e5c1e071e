#include "host/gui/PlotView.h"

#include "host/core/DoubleProperty.h"
#include "host/core/Graph.h"
#include "host/core/IntegerProperty.h"
#include "host/core/LayoutProperty.h"
#include "host/core/SizeProperty.h"
#include "host/gui/GlMainWidget.h"
#include "host/gui/GlPlotAxes.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlGraphInputData.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zvr {

namespace {

// Owns the plot's properties. A child of the GL widget: it is destroyed after the widget has
// deleted its graph composite, and after the view has deleted its interactors, whose overlays
// may share the size property.
class PropertyKeeper : public QObject {
public:
  explicit PropertyKeeper(QObject* parent) : QObject(parent) {}
  template <class PROPERTY> PROPERTY* keep(PROPERTY* property) {
    properties.emplace_back(property);
    return property;
  }

private:
  std::vector<std::unique_ptr<PropertyInterface>> properties;
};

const char* const MAIN_LAYER = "Main";
const char* const AXES_ENTITY = "axes";
// Names of the drawing-role properties (host/core/PropertyNames.h): not data to plot.
const char* const ROLE_PREFIX = "zavora.";
} // namespace

PlotView::PlotView() : panel(new QWidget()), bar(new QWidget(panel)), barLayout(new QHBoxLayout(bar)),
      messageLabel(new QLabel(bar)), propertyKeeper(new PropertyKeeper(getGlMainWidget())),
      axesEntity(new GlPlotAxes()) {
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  barLayout->setContentsMargins(6, 3, 6, 3);
  barLayout->addStretch(1);
  barLayout->addWidget(messageLabel);
  column->addWidget(bar);
  column->addWidget(getGlMainWidget(), 1);
  messageLabel->hide();

  getGlMainWidget()->getScene()->getLayer(MAIN_LAYER)->addGlEntity(axesEntity.get(), AXES_ENTITY);
  getGlMainWidget()->installEventFilter(this);

  refreshTimer.setSingleShot(true);
  refreshTimer.setInterval(0);
  connect(&refreshTimer, &QTimer::timeout, this, &PlotView::refresh);
}

PlotView::~PlotView() {
  stopObserving();
  GlMainWidget* glWidget = getGlMainWidget();
  glWidget->removeEventFilter(this);
  {
    // Stop the tool first: taking the widget out of the panel hides it, and no interactor should
    // handle events of a view being destroyed. Nobody is told.
    const QSignalBlocker blocker(this);
    setActiveInteractor(nullptr);
  }
  // GlMainView deletes the GL widget (and with it the composite, then our properties): take it
  // out of the panel first.
  glWidget->setParent(nullptr);
  delete panel;
}

QWidget* PlotView::widget() { return panel; }

QObject* PlotView::interactorTarget() { return getGlMainWidget(); }

void PlotView::setGraph(Graph* graph) {
  stopObserving();
  getGlMainWidget()->setGraph(nullptr);
  replaceProperties(graph);
  GlMainView::setGraph(graph);
  observe(graph);
  refresh();
  centerView();
}

void PlotView::centerView() {
  GlMainWidget* glWidget = getGlMainWidget();
  frame(glWidget->width(), glWidget->height());
  draw();
}

void PlotView::frame(int width, int height) {
  GlScene* scene = getGlMainWidget()->getScene();
  scene->setViewport(0, 0, std::max(1, width), std::max(1, height));
  Camera& camera = scene->getLayer(MAIN_LAYER)->getCamera();
  if (plotBox.isValid()) {
    BoundingBox box = plotBox;
    // Room for the tick labels, drawn at a fixed pixel size below and left of the axes.
    const float margin = std::max(box.width(), box.height()) * 0.08f;
    box[0][0] -= 1.5f * margin;
    box[0][1] -= 1.5f * margin;
    box[1][0] += margin;
    box[1][1] += margin;
    camera.frame(box);
  }
  framedCenter = camera.getCenter();
  framedZoom = camera.getZoomFactor();
}

bool PlotView::eventFilter(QObject* watched, QEvent* event) {
  // A resize keeps the plot framed as long as the camera is where the last framing put it;
  // once the user pans or zooms, the camera is theirs.
  if (watched == getGlMainWidget() && event->type() == QEvent::Resize) {
    const Camera& camera = getGlMainWidget()->getScene()->getLayer(MAIN_LAYER)->getCamera();
    if (camera.getCenter() == framedCenter && camera.getZoomFactor() == framedZoom) {
      const QSize size = static_cast<QResizeEvent*>(event)->size();
      frame(size.width(), size.height());
    }
  }
  return GlMainView::eventFilter(watched, event);
}

std::vector<std::string> PlotView::numericPropertyNames() const {
  std::vector<std::string> names;
  Graph* g = graph();
  if (g == nullptr) return names;
  for (const std::string& name : iterate(g->getProperties())) {
    if (name.compare(0, std::char_traits<char>::length(ROLE_PREFIX), ROLE_PREFIX) == 0) continue;
    PropertyInterface* property = g->getProperty(name);
    if (property == nullptr) continue;
    const std::string type = property->getTypename();
    if (type == DoubleProperty::propertyTypename || type == IntegerProperty::propertyTypename)
      names.push_back(name);
  }
  return names;
}

std::vector<std::string> PlotView::defaultOrder(const std::vector<std::string>& candidates) const {
  Graph* g = graph();
  if (g == nullptr) return candidates;
  std::vector<std::string> varying, constant;
  for (const std::string& name : candidates) {
    PropertyInterface* property = g->getProperty(name);
    bool first = true, varies = false;
    double firstValue = 0.0, value = 0.0;
    for (node n : iterate(g->getNodes())) {
      if (!numericValue(property, n, value)) break;
      if (first) {
        firstValue = value;
        first = false;
      } else if (value != firstValue) {
        varies = true;
        break;
      }
    }
    (varies ? varying : constant).push_back(name);
  }
  // The degrees computed at load come after the file's own varying properties: shown by
  // default only when nothing else varies.
  std::stable_partition(varying.begin(), varying.end(), [](const std::string& name) {
    return name != "degree" && name != "indegree" && name != "outdegree";
  });
  varying.insert(varying.end(), constant.begin(), constant.end());
  return varying;
}

double PlotView::fractionOf(double value, double min, double max) {
  // Halves first: max - min overflows for ranges wider than the largest double.
  const double span = 0.5 * max - 0.5 * min;
  return span > 0.0 ? (0.5 * value - 0.5 * min) / span : 0.5;
}

double PlotView::valueAt(double fraction, double min, double max) {
  return min * (1.0 - fraction) + max * fraction;
}

bool PlotView::numericValue(PropertyInterface* property, node n, double& value) {
  if (auto* doubles = dynamic_cast<DoubleProperty*>(property)) {
    value = doubles->getNodeValue(n);
    return true;
  }
  if (auto* integers = dynamic_cast<IntegerProperty*>(property)) {
    value = integers->getNodeValue(n);
    return true;
  }
  return false;
}

void PlotView::refresh() {
  if (refreshing) return;
  refreshing = true;
  refreshTimer.stop();
  axesEntity->clear();
  currentMessage.clear();
  plotBox = BoundingBox();

  Graph* g = graph();
  const std::vector<std::string> candidates = numericPropertyNames();
  // The choices mean nothing without candidates; the message stays readable.
  for (QWidget* control : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (control != messageLabel) control->setEnabled(!candidates.empty());

  if (g == nullptr) {
    showPlotGraph(false);
  } else if (candidates.empty()) {
    currentMessage = NO_PROPERTY_MESSAGE;
    showPlotGraph(false);
    axesEntity->addLabel(currentMessage, Coord(0, 0, 0), GlPlotAxes::CENTERED, 18);
    plotBox = BoundingBox(Coord(-10, -10, 0), Coord(10, 10, 0));
  } else {
    updateChoices(candidates);
    for (PropertyInterface* property : observedProperties) property->removeObserver(this);
    observedProperties.clear();
    for (const std::string& name : plottedProperties()) {
      PropertyInterface* property = g->getProperty(name);
      if (property == nullptr || std::find(observedProperties.begin(), observedProperties.end(), property) !=
                                     observedProperties.end())
        continue;
      property->addObserver(this);
      observedProperties.push_back(property);
    }
    plotBox = computePlot(g, layout, sizes, axesEntity.get());
    showPlotGraph(true);
  }

  messageLabel->setText(currentMessage);
  messageLabel->setVisible(!currentMessage.isEmpty());
  refreshing = false;
  draw();
}

void PlotView::addControl(QWidget* control) {
  // Before the stretch and the message, which stay last.
  barLayout->insertWidget(barLayout->count() - 2, control);
}

std::vector<double> PlotView::niceTicks(double min, double max, int count) {
  std::vector<double> ticks;
  if (!std::isfinite(min) || !std::isfinite(max) || max < min) return ticks;
  if (max == min || count < 2) {
    ticks.push_back(min);
    return ticks;
  }
  const double rough = (max - min) / (count - 1);
  const double exponent = std::floor(std::log10(rough));
  const double magnitude = std::pow(10.0, exponent);
  const double fraction = rough / magnitude;
  const double mantissa = fraction <= 1.5 ? 1.0 : fraction <= 3.0 ? 2.0 : fraction <= 7.0 ? 5.0 : 10.0;
  const double step = mantissa * magnitude;
  const double first = std::ceil(min / step);
  // A range too wide for doubles, or too narrow for the values' precision: just the ends.
  if (!std::isfinite(step) || step <= 0.0 || !std::isfinite(first) || first * step + step == first * step)
    return {min, max};
  // Ticks below 1 are divided by a power of ten rather than multiplied by its inverse, which
  // has no exact double: 3 * 2 / 10 is the double nearest 0.6, 3 * 0.2 is not.
  const double divisor = exponent < 0 && exponent > -300 ? std::pow(10.0, -exponent) : 0.0;
  auto tickAt = [&](double index) { return divisor > 0.0 ? index * mantissa / divisor : index * step; };
  // Tolerance for values that are round but not exactly representable.
  const double epsilon = step * 1e-9;
  for (int i = 0; i <= 3 * count; ++i) { // about `count` ticks; the bound only guards rounding
    const double tick = tickAt(first + i);
    if (tick > max + epsilon) break;
    if (tick >= min - epsilon) ticks.push_back(std::fabs(tick) < epsilon ? 0.0 : tick);
  }
  if (ticks.empty()) ticks.push_back(min);
  return ticks;
}

void PlotView::scheduleRefresh() {
  if (!refreshing) refreshTimer.start();
}

void PlotView::showPlotGraph(bool show) {
  GlMainWidget* glWidget = getGlMainWidget();
  if (!show || graph() == nullptr || !layout) {
    glWidget->setGraph(nullptr);
    return;
  }
  glWidget->setGraph(graph()); // nothing when it shows this graph already
  GlGraphComposite* composite = glWidget->getGraphComposite();
  if (composite == nullptr) return;
  GlGraphInputData* input = composite->getInputData();
  if (input->getElementLayout() != layout) input->setElementLayout(layout);
  if (input->getElementSize() != sizes) input->setElementSize(sizes);
  // Marks only: edges across a plot and a label on every mark would hide the plot. An
  // interactor's overlay draws its own edges and labels.
  GlGraphRenderingParameters parameters = composite->getRenderingParameters();
  parameters.setDisplayEdges(false);
  parameters.setViewNodeLabel(false);
  composite->setRenderingParameters(parameters);
}

void PlotView::replaceProperties(Graph* graph) {
  auto* keeper = static_cast<PropertyKeeper*>(propertyKeeper);
  layout = graph ? keeper->keep(new LayoutProperty(graph)) : nullptr;
  sizes = graph ? keeper->keep(new SizeProperty(graph)) : nullptr;
}

void PlotView::observe(Graph* g) {
  observedGraph = g;
  if (g != nullptr) g->addObserver(this);
}

void PlotView::stopObserving() {
  for (PropertyInterface* property : observedProperties) property->removeObserver(this);
  observedProperties.clear();
  if (observedGraph != nullptr) observedGraph->removeObserver(this);
  observedGraph = nullptr;
}

void PlotView::treatEvent(const Event& event) {
  Observable* sender = event.sender();
  if (event.type() == Event::DELETED) {
    auto property = std::find(observedProperties.begin(), observedProperties.end(), sender);
    if (property != observedProperties.end()) {
      observedProperties.erase(property);
      scheduleRefresh();
    }
    if (sender == observedGraph) {
      // The graph goes before the view: show nothing rather than a dangling graph.
      stopObserving();
      getGlMainWidget()->setGraph(nullptr);
      replaceProperties(nullptr);
      GlMainView::setGraph(nullptr);
      refresh();
    }
    return;
  }
  if (const auto* graphEvent = dynamic_cast<const GraphEvent*>(&event)) {
    switch (graphEvent->getType()) {
    case GraphEvent::ADD_NODE:
    case GraphEvent::DEL_NODE:
    case GraphEvent::ADD_LOCAL_PROPERTY:
    case GraphEvent::AFTER_DEL_LOCAL_PROPERTY:
    case GraphEvent::CLEAR:
      scheduleRefresh();
      break;
    default:
      break;
    }
    return;
  }
  if (const auto* propertyEvent = dynamic_cast<const PropertyEvent*>(&event)) {
    if (propertyEvent->getType() == PropertyEvent::AFTER_SET_NODE_VALUE ||
        propertyEvent->getType() == PropertyEvent::AFTER_SET_ALL_NODE_VALUE)
      scheduleRefresh();
  }
}

} // namespace zvr
