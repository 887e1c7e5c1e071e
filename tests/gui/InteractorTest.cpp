// What every interactor gets from the base class, and the library's icon resource.
#include "host/gui/Interactor.h"
#include "host/gui/NavigationInteractor.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace zvr::test {
namespace {

// Overrides only the compatibility check and the descriptive strings, so every other answer the
// test reads comes from the base classes.
class Bare : public Interactor {
public:
  bool isCompatible(const std::string&) const override { return false; }
  std::string name() const override { return "Bare"; }
  std::string author() const override { return "tests"; }
  std::string date() const override { return "01/01/2026"; }
  std::string info() const override { return "test"; }
  std::string release() const override { return "1.0"; }
};

TEST(Interactor, DefaultsOfThePluginInformationAndOperations) {
  Bare bare;
  EXPECT_EQ(bare.category(), "Interactor");
  // The literal above pins the text itself; this line ties the constant to the same value.
  EXPECT_EQ(bare.category(), INTERACTOR_CATEGORY);
  EXPECT_EQ(bare.icon(), ":/zavora/gui/icons/32/plugin_interactor.png");
  // Through the plug-in information base too.
  const Plugin& plugin = bare;
  EXPECT_EQ(plugin.category(), "Interactor");
  EXPECT_EQ(plugin.icon(), ":/zavora/gui/icons/32/plugin_interactor.png");
  EXPECT_EQ(bare.configurationWidget(), nullptr);
  EXPECT_EQ(bare.priority(), 0u);
  EXPECT_EQ(bare.action(), nullptr);
  EXPECT_EQ(bare.view(), nullptr);
  QEvent event(QEvent::MouseMove);
  // False lets the event travel on to its receiver.
  EXPECT_FALSE(bare.eventFilter(&bare, &event));
}

TEST(Interactor, DefaultIconIsAResourceOfTheLibrary) {
  for (const char* path : {":/zavora/gui/icons/32/plugin_interactor.png", ":/zavora/gui/icons/32/navigation.png"}) {
    // Stops at a missing file, so that the failure names the path and isn't reported as a wrong
    // size.
    ASSERT_TRUE(QFile::exists(path)) << path;
    const QImage image(path);
    // An image that can't be decoded is null and has size 0 by 0, so this also checks that the
    // file is readable.
    EXPECT_EQ(image.size(), QSize(32, 32)) << path;
  }
}

// View names must match exactly: a change of case or a trailing space is enough to be refused.
TEST(NavigationInteractor, PansAndZoomsWithOneNavigatorInEveryRegisteredView) {
  NavigationInteractor navigation;
  EXPECT_TRUE(navigation.isCompatible("Node Link Diagram view"));
  EXPECT_FALSE(navigation.isCompatible("node link diagram view"));
  EXPECT_FALSE(navigation.isCompatible("Node Link Diagram view "));
  EXPECT_TRUE(navigation.components().empty());
  // The component list is empty until construct() runs, so a caller must run it before relying on
  // the navigator.
  navigation.construct();
  EXPECT_EQ(navigation.components().size(), 1u);
  ASSERT_NE(navigation.action(), nullptr);
  EXPECT_FALSE(navigation.action()->icon().isNull());
}

} // namespace
} // namespace zvr::test
