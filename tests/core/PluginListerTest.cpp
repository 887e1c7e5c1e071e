/*
 * Tests the process-wide plug-in registry: how entries get in through factory objects, are looked
 * up by name or category, and leave when their factory is destroyed. One test queries an algorithm
 * that is already registered, one loads a shared library whose static initialiser adds a plug-in,
 * and one builds factories on the stack to provoke refusals. These tests share one lister
 * instance, so the entries a test adds have to be gone when it ends. A last test checks how a
 * release string is split into its major and minor parts.
 */
#include "host/core/PluginLister.h"

#include "MessageCapture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace zvr {
namespace {

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(PluginLister, BuiltInAlgorithmIsRegistered) {
  PluginLister* lister = PluginLister::instance();
  ASSERT_TRUE(lister->pluginExists("Reachable Sub-Graph"));
  EXPECT_TRUE(listed(lister->availablePlugins("Property"), "Reachable Sub-Graph"));
  const PluginDescription* description = lister->getPluginDescription("Reachable Sub-Graph");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->category, "Property");
  EXPECT_EQ(lister->getPluginObject("No such plug-in", nullptr), nullptr);
  EXPECT_EQ(lister->getPluginDescription("No such plug-in"), nullptr);
}

TEST(PluginLister, RunTimeLoadedLibraryRegistersThroughItsStaticInitialiser) {
  PluginLister* lister = PluginLister::instance();
  const std::vector<std::string> before = lister->availablePlugins();
  ASSERT_FALSE(lister->pluginExists("Lister Test Plugin"));

  // The library's static initialisers run before dlopen returns, so the plug-in can be looked up
  // straight away. RTLD_NOW resolves all symbols here, which turns a missing one into a null
  // result explained by dlerror.
  void* library = dlopen(ZVR_LISTER_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();

  // One process-wide lister: the library registered into the same instance, at the end.
  std::vector<std::string> after = lister->availablePlugins();
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), "Lister Test Plugin");
  // The size check above guarantees that `after` has enough elements for this prefix comparison.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));

  const PluginDescription* description = lister->getPluginDescription("Lister Test Plugin");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->category, "Test");
  EXPECT_EQ(description->group, "Tests");
  EXPECT_EQ(description->author, "The core tests");
  EXPECT_EQ(description->date, "20/12/2026");
  EXPECT_EQ(description->info, "Loaded at run time");
  EXPECT_EQ(description->release, "2.7.1");
  EXPECT_EQ(description->zavoraRelease, "4.0");

  std::unique_ptr<Plugin> plugin(lister->getPluginObject("Lister Test Plugin", nullptr));
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->name(), "Lister Test Plugin");
  EXPECT_EQ(plugin->major(), "2");
  EXPECT_EQ(plugin->minor(), "7");
  EXPECT_EQ(plugin->zavoraMajor(), "4");
  EXPECT_EQ(plugin->zavoraMinor(), "0");
  EXPECT_EQ(plugin->icon(), "");
  // The object has to be destroyed before the library is closed, because the code of its class is
  // unmapped along with the library.
  plugin.reset();

  // Unloading the library unregisters its factory.
  dlclose(library);
  EXPECT_FALSE(lister->pluginExists("Lister Test Plugin"));
}

class NamedPlugin : public Plugin {
public:
  explicit NamedPlugin(const PluginContext*) {}
  std::string category() const override { return "Test"; }
  std::string name() const override { return "Twice"; }
  std::string author() const override { return ""; }
  std::string date() const override { return ""; }
  std::string info() const override { return ""; }
  std::string release() const override { return "1"; }
};

// Yields no object, so the lister has nothing from which to read a name.
class NullFactory : public FactoryInterface {
public:
  Plugin* createPluginObject(PluginContext*) override { return nullptr; }
};

TEST(PluginLister, RefusesDuplicatesAndBrokenFactories) {
  test::MessageCapture messages;
  {
    PluginFactory<NamedPlugin> first;
    PluginFactory<NamedPlugin> second; // same name: refused
    std::vector<std::string> names = PluginLister::instance()->availablePlugins();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Twice"), 1);
    EXPECT_EQ(PluginLister::instance()->getPluginDescription("Twice")->factory, &first);
    NullFactory broken;
    PluginLister::instance()->registerPlugin(&broken);
    PluginLister::instance()->registerPlugin(nullptr);
  }
  // One message for each refusal: the second "Twice", the factory that yields no object, and the
  // null pointer.
  EXPECT_EQ(messages.lines().size(), 3u);
  EXPECT_TRUE(messages.contains("Twice"));
  EXPECT_FALSE(PluginLister::instance()->pluginExists("Twice")); // both factories gone
}

TEST(PluginInformation, ReleaseParts) {
  struct Row {
    std::string release, major, minor;
  };
  // Only the first two parts count: "12.34.5" gives "12" and "34". Without a dot, as in "7", the
  // minor part is empty.
  for (const Row& row : std::vector<Row>{{"1.0", "1", "0"}, {"4.0.0", "4", "0"}, {"12.34.5", "12", "34"},
                                         {"7", "7", ""}, {"", "", ""}}) {
    EXPECT_EQ(Plugin::majorOf(row.release), row.major) << row.release;
    EXPECT_EQ(Plugin::minorOf(row.release), row.minor) << row.release;
  }
}

} // namespace
} // namespace zvr
