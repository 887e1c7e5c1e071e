#pragma once

// Helpers of the tests that run the built `zavora` as a user would: running it, writing its
// input files, and finding the nodes' colours in the pictures it saves. Header only; a test that
// includes it defines ZAVORA_EXECUTABLE, the program's path.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cmath>

namespace zvr::test {

struct ZavoraRun {
  int exitCode = -1; // -1: timed out, -2: crashed
  QString out;
  QString err;
};

/// Runs the built `zavora` with `arguments` and waits up to two minutes for it to end.
inline ZavoraRun runZavora(const QStringList& arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(ZAVORA_EXECUTABLE, arguments);
  ZavoraRun run;
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    run.err = "timed out";
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

inline bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

/// The pixels of one colour in an image: how many, and their centre.
struct Blob {
  int count = 0;
  double x = 0, y = 0;
};

/// The pixels within `tolerance` of `color` on each channel, with their centre. Linear in the
/// image's size.
inline Blob findColor(const QImage& image, QRgb color, int tolerance = 6) {
  Blob blob;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(color)) <= tolerance && std::abs(qGreen(p) - qGreen(color)) <= tolerance &&
          std::abs(qBlue(p) - qBlue(color)) <= tolerance) {
        ++blob.count;
        blob.x += x;
        blob.y += y;
      }
    }
  if (blob.count) {
    blob.x /= blob.count;
    blob.y /= blob.count;
  }
  return blob;
}

} // namespace zvr::test
