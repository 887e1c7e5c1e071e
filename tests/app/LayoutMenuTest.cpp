// The Layout menu greys out the engines whose cost class is beyond the shown graph's size, with
// the reason as tooltip, by the registry's answer that the automatic choice follows too.
#include "app/LayoutMenu.h"
#include "host/core/Graph.h"
#include "host/core/LayoutEngines.h"

#include <QAction>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace zavora {
namespace {

QAction* engineAction(LayoutMenu& menu, const QString& name) {
  for (QAction* action : menu.actions())
    if (action->text() == name) return action;
  return nullptr;
}

struct MenuCase {
  const char* name;
  unsigned int nodes; // 0: no graph shown
  QStringList enabled, disabled;
};

class LayoutMenuCase : public ::testing::TestWithParam<MenuCase> {};

TEST_P(LayoutMenuCase, GreysOutTheEnginesBeyondTheGraphsSize) {
  const MenuCase& c = GetParam();
  std::unique_ptr<zvr::Graph> graph;
  if (c.nodes > 0) {
    graph.reset(zvr::newGraph());
    graph->addNodes(c.nodes);
  }
  QStringList chosen;
  LayoutMenu menu([&graph] { return graph.get(); }, [&chosen](const QString& engine) { chosen << engine; });
  menu.updateEngines();
  // Every registered engine is listed, after "Automatic".
  for (const std::string& name : zvr::layoutEngineNames())
    EXPECT_NE(engineAction(menu, QString::fromStdString(name)), nullptr) << name;
  for (const QString& name : c.enabled) {
    QAction* action = engineAction(menu, name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    EXPECT_TRUE(action->isEnabled()) << name.toStdString();
  }
  for (const QString& name : c.disabled) {
    QAction* action = engineAction(menu, name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    EXPECT_FALSE(action->isEnabled()) << name.toStdString();
    const zvr::LayoutEngine* engine = zvr::findLayoutEngine(name.toStdString());
    EXPECT_EQ(action->toolTip().toStdString(), zvr::layoutEngineRefusal(*engine, c.nodes, 0));
    EXPECT_TRUE(action->toolTip().contains("up to")) << action->toolTip().toStdString();
  }
  // The automatic choice is always there and picks an engine that is not greyed out.
  ASSERT_FALSE(menu.actions().isEmpty());
  EXPECT_TRUE(menu.actions().front()->isEnabled());
  const QString automatic = QString::fromStdString(zvr::chooseLayoutEngine(c.nodes, 0, false, false));
  EXPECT_TRUE(engineAction(menu, automatic)->isEnabled()) << automatic.toStdString();
  // An enabled action lays out with its engine; "Automatic" with "".
  engineAction(menu, "multilevel")->trigger();
  menu.actions().front()->trigger();
  EXPECT_EQ(chosen, QStringList({"multilevel", ""}));
}

INSTANTIATE_TEST_SUITE_P(
    Viewer, LayoutMenuCase,
    ::testing::Values(MenuCase{"NoGraph", 0, {"dot", "neato", "kk", "fr", "multilevel", "grid"}, {}},
                      MenuCase{"Small", 500, {"dot", "neato", "kk", "fr", "multilevel", "grid"}, {}},
                      MenuCase{"BeyondDot", 1500, {"neato", "kk", "fr", "multilevel"}, {"dot"}},
                      MenuCase{"BeyondTheQuadraticOnes", 5000, {"sfdp", "fr", "multilevel", "grid"}, {"dot", "neato", "kk"}},
                      MenuCase{"Huge", 300000, {"sfdp", "multilevel", "grid"}, {"dot", "neato", "kk", "fr", "drl"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutMenu, TheGreyingFollowsTheGraphShownAtEachOpening) {
  std::unique_ptr<zvr::Graph> graph(zvr::newGraph());
  graph->addNodes(10);
  LayoutMenu menu([&graph] { return graph.get(); }, [](const QString&) {});
  emit menu.aboutToShow();
  EXPECT_TRUE(engineAction(menu, "dot")->isEnabled());
  graph->addNodes(5000);
  emit menu.aboutToShow();
  EXPECT_FALSE(engineAction(menu, "dot")->isEnabled());
  graph.reset();
  emit menu.aboutToShow();
  EXPECT_TRUE(engineAction(menu, "dot")->isEnabled());
}

} // namespace
} // namespace zavora
