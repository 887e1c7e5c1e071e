// The plug-in library opened by a program that has no GUI application object (a command-line
// tool, or a host that loads its plug-ins first): loading registers the three interactors, and
// their information can be read, without the toolkit aborting for want of a GUI application.
#include "host/core/Plugin.h"
#include "host/core/PluginLister.h"
#include "host/gui/Interactor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace zvr {
namespace {

TEST(HeadlessLoad, RegistersAndAnswersWithoutAGuiApplication) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  void* handle = dlopen(ZAVORA_HIGHLIGHTER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  PluginLister* lister = PluginLister::instance();
  for (const char* name : {"NeighborhoodHighlighterInteractor", "ScatterPlotNeighborhoodHighlighterInteractor",
                           "HistogramNeighborhoodHighlighterInteractor"})
    EXPECT_TRUE(lister->pluginExists(name)) << name;

  // A wrapper's group() creates the main interactor, whose icon needs a GUI application.
  std::unique_ptr<Plugin> wrapper(lister->getPluginObject("HistogramNeighborhoodHighlighterInteractor", nullptr));
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->group(), "Navigation");
  std::unique_ptr<Plugin> main(lister->getPluginObject("NeighborhoodHighlighterInteractor", nullptr));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->name(), "NeighborhoodHighlighterInteractor");
}

} // namespace
} // namespace zvr
