// The viewer's File menu with every format: a GraphML file opens, a malformed one keeps the
// graph shown, and Save As writes the graph shown in the format its name asks for.

#include "app/MainWindow.h"
#include "app/ViewerOptions.h"

#include "host/core/Graph.h"
#include "host/core/GraphExport.h"
#include "host/core/GraphFileFormat.h"
#include "host/core/StringProperty.h"
#include "host/core/formats/GraphFormatRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace zavora {
namespace {

// The file closes when the QFile goes out of scope, so the bytes are flushed before the caller
// opens the path. A failed ASSERT_TRUE returns from this helper only; the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(ViewerFormats, opensAnyFormatKeepsTheGraphOnAnErrorAndSavesAsTheNameAsks) {
  QTemporaryDir dir;
  const QString graphml = dir.filePath("g.graphml");
  // Three nodes, two undirected edges and no coordinates: the counts, the direction check and the
  // positions check below all rest on this content.
  writeFile(graphml, "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"><graph edgedefault=\"undirected\">"
                     "<node id=\"a\"/><node id=\"b\"/><node id=\"c\"/><edge source=\"a\" target=\"b\"/>"
                     "<edge source=\"b\" target=\"c\"/></graph></graphml>");
  MainWindow window(ViewerOptions{}, false);
  QString error;
  ASSERT_TRUE(window.openFile(graphml, &error)) << qPrintable(error);
  ASSERT_NE(window.graph(), nullptr);
  EXPECT_EQ(window.graph()->numberOfNodes(), 3u);

  const QString bad = dir.filePath("bad.json");
  writeFile(bad, "{\"nodes\": [");
  EXPECT_FALSE(window.openFile(bad, &error));
  EXPECT_TRUE(error.startsWith(bad + ":1: ")) << qPrintable(error);
  EXPECT_EQ(window.graph()->numberOfNodes(), 3u) << "the graph shown before stays";

  // Every format written, by its usual extension, and one compressed.
  QStringList names{"saved.dot.gz"};
  for (const zvr::GraphFormatModule* module : zvr::graphFormatModules())
    if (module->description().capabilities.write)
      names << QString::fromStdString("saved." + module->description().extensions.front());
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    // Looked up from the name alone, so the compressed name must also lead to a module, whose
    // description then sets what the read-back is held to.
    const zvr::GraphFormatModule* module = zvr::graphFormatForFileName(name.toStdString());
    const QString saved = dir.filePath(name);
    ASSERT_TRUE(window.saveFile(saved, &error)) << qPrintable(error);
    std::string reason;
    zvr::GraphFileInfo info;
    zvr::GraphReadOptions read;
    // A multi-file format keeps its nodes in a second file, so the reader must be given that path,
    // derived from the saved name.
    if (module->description().capabilities.multiFile) read.csvNodeTable = zvr::csvNodeTablePath(QFile::encodeName(saved).toStdString());
    std::unique_ptr<zvr::Graph> back(zvr::importGraphFile(QFile::encodeName(saved).toStdString(), reason, &info, read));
    ASSERT_TRUE(back) << reason;
    EXPECT_EQ(info.formatName, module->description().name);
    // A format that cannot record direction has nothing to compare, so it skips this check.
    if (module->description().capabilities.direction) { EXPECT_FALSE(info.directed) << "written as undirected, as it was read"; }
    EXPECT_EQ(back->numberOfEdges(), 2u);
    // The GraphML source had no positions, so any found here were added after it was opened.
    EXPECT_TRUE(info.hasPositions) << "the layout made for the view is saved";
  }
  EXPECT_FALSE(window.saveFile(dir.filePath("saved.png"), &error));
  EXPECT_TRUE(error.contains("cannot tell the format")) << qPrintable(error);
  EXPECT_FALSE(QFile::exists(dir.filePath("saved.png")));
}

} // namespace
} // namespace zavora

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true); // recent files go to a test location
  // Qt needs the application object before any widget exists, so it is built before RUN_ALL_TESTS
  // creates the window.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
