/*
 * Diverts Qt's process-wide message handler while an object lives and keeps the texts for tests to
 * search. The static handler finds that object through one shared pointer, so captures must not
 * overlap.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace zvr {
namespace test {

/// Collects the lines sent to the Qt message channels while it lives.
class MessageCapture {
public:
  MessageCapture() {
    // Set before installing the handler, so that the first message already has a target.
    current() = this;
    previous = qInstallMessageHandler(&MessageCapture::handler);
  }
  ~MessageCapture() {
    qInstallMessageHandler(previous);
    current() = nullptr;
  }
  const std::vector<std::string>& lines() const { return captured; }
  bool contains(const std::string& part) const {
    for (const std::string& line : captured)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

private:
  static MessageCapture*& current() {
    static MessageCapture* instance = nullptr;
    return instance;
  }
  static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Messages are not forwarded to the previous handler.
    if (current() != nullptr) current()->captured.push_back(message.toStdString());
  }

  QtMessageHandler previous;
  std::vector<std::string> captured;
};

} // namespace test
} // namespace zvr
