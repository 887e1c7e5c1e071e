// Cancelling a layout in the viewer: the window keeps answering events while a Graphviz layout
// runs and is cancelled and another DOT file opens, and the cancel's note stays in the status
// bar until the user does something else.
#include "app/MainWindow.h"
#include "app/ViewerOptions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace zavora {
namespace {

class LayoutCancel : public ::testing::Test {
protected:
  QString write(const char* name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
  }

  /// Clicks the progress dialog's Cancel once it has shown for `afterMs`.
  void cancelWhenShown(QTimer& poll, MainWindow& window, int afterMs, bool& clicked) {
    QObject::connect(&poll, &QTimer::timeout, [&window, &clicked, afterMs, shownFor = QElapsedTimer()]() mutable {
      // The layout's dialog, not the read's (a slow read shows its own, with a Cancel too).
      QProgressDialog* dialog = nullptr;
      for (QProgressDialog* d : window.findChildren<QProgressDialog*>())
        if (d->isVisible() && !d->labelText().startsWith("Reading")) dialog = d;
      if (clicked || !dialog) return;
      if (!shownFor.isValid()) shownFor.start();
      if (shownFor.elapsed() < afterMs) return;
      if (auto* cancel = dialog->findChild<QPushButton*>()) {
        clicked = true;
        QTest::mouseClick(cancel, Qt::LeftButton);
      }
    });
  }

  QTemporaryDir dir;
};

TEST_F(LayoutCancel, TheWindowAnswersWhileADotLayoutIsCancelledAndAnotherDotFileOpens) {
  // Layered with many edges across layers: dot takes far longer than the test.
  QByteArray text = "digraph big {\n";
  unsigned int seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
  for (unsigned int i = 1; i < 3000; ++i)
    for (int k = 0; k < 3; ++k) text += QByteArray::number(next() % i) + " -> " + QByteArray::number(i) + ";\n";
  text += "}\n";
  const QString big = write("big.dot", text);
  const QString small = write("small.dot", "digraph { a -> b -> c; a -> c }\n");

  ViewerOptions options;
  options.layoutEngine = "dot";
  MainWindow window(options, true);
  window.show();
  // The longest wait between two ticks of a 10 ms timer while the dialog is up: how long the
  // window would leave a click or a repaint unanswered.
  qint64 longestGap = 0;
  QElapsedTimer sinceTick;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (window.findChild<QProgressDialog*>() == nullptr) {
      sinceTick.invalidate();
      return;
    }
    if (sinceTick.isValid()) longestGap = std::max(longestGap, sinceTick.elapsed());
    sinceTick.start();
  });
  ticker.start(10);
  QTimer poll;
  bool clicked = false;
  cancelWhenShown(poll, window, 300, clicked);
  poll.start(20);

  QString error;
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(window.openFile(big, &error)) << qPrintable(error);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(window.statusBar()->currentMessage().contains("cancelled")) << qPrintable(window.statusBar()->currentMessage());
  EXPECT_LT(clock.elapsed(), 20000) << "the cancel did not stop dot";

  // At once another DOT file, read and laid out with Graphviz too: nothing waits for the
  // cancelled layout.
  clock.restart();
  ASSERT_TRUE(window.openFile(small, &error)) << qPrintable(error);
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_LT(longestGap, 100) << "the window did not answer for " << longestGap << " ms";
}

TEST_F(LayoutCancel, TheCancelsNoteStaysAfterTheFindIndexIsReady) {
  // Enough nodes for the find index to be sorted in the background and report when done.
  const int count = int(MainWindow::SYNCHRONOUS_INDEX_LIMIT) + 1;
  QByteArray text = "graph path {\n";
  for (int i = 0; i + 1 < count; ++i) text += QByteArray::number(i) + " -- " + QByteArray::number(i + 1) + ";\n";
  text += "}\n";
  const QString path = write("path.dot", text);

  ViewerOptions options;
  options.layoutEngine = "drl";
  MainWindow window(options, true);
  window.show();
  QTimer poll;
  bool clicked = false;
  cancelWhenShown(poll, window, 0, clicked);
  poll.start(20);
  QString error;
  ASSERT_TRUE(window.openFile(path, &error)) << qPrintable(error);
  poll.stop();
  ASSERT_TRUE(clicked);
  const QString note = window.statusBar()->currentMessage();
  ASSERT_TRUE(note.contains("cancelled")) << qPrintable(note);
  // The index's own note comes with the index: the cancel's stays over it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.searchIndex() != nullptr; }, 30000));
  QTest::qWait(50);
  EXPECT_EQ(window.statusBar()->currentMessage(), note);
}

} // namespace
} // namespace zavora
