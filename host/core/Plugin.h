#pragma once

#include "host/core/Version.h"

#include <string>

namespace zvr {

class Graph;
class PropertyInterface;
class DataSet;

/// Reports the progress of a long operation and lets the user stop it.
class PluginProgress {
public:
  enum ProgressState { CONTINUE = 0, STOP = 1 };
  virtual ~PluginProgress() {}
  /// Called with the work done so far out of `max`; the operation stops when STOP is returned.
  /// The default implementation does nothing and always answers CONTINUE.
  virtual ProgressState progress(int step, int max) { return CONTINUE; }
  /// A line telling what is being done; ignored by default.
  virtual void setComment(const std::string& comment) {}
};

/// What a factory passes to a new plug-in object. May be null.
class PluginContext {
public:
  virtual ~PluginContext() {}
};

/// The context of an algorithm: the graph to work on, where to put the result, its parameters
/// and its progress reporter. The algorithm owns none of them.
class AlgorithmContext : public PluginContext {
public:
  AlgorithmContext(Graph* graph = nullptr, PropertyInterface* result = nullptr, DataSet* dataSet = nullptr,
                   PluginProgress* pluginProgress = nullptr)
      : graph(graph), result(result), dataSet(dataSet), pluginProgress(pluginProgress) {}
  Graph* graph;
  PropertyInterface* result;
  DataSet* dataSet;
  PluginProgress* pluginProgress;
};

/// The release of this core library, for Plugin::zavoraRelease().
inline constexpr const char* ZAVORA_RELEASE = ZAVORA_VERSION;

/// Information every plug-in gives about itself. The release strings have the form
/// "major.minor[.patch]"; major()/minor() and zavoraMajor()/zavoraMinor() read them.
class Plugin {
public:
  virtual ~Plugin() {}
  /// Resource path of the plug-in's icon; "" when it has none.
  virtual std::string icon() const { return std::string(); }
  /// The kind of plug-in ("Property", "Interactor", ...); plug-ins of a kind share a base class.
  virtual std::string category() const = 0;
  /// The name the plug-in is registered and looked up under.
  virtual std::string name() const = 0;
  /// A sub-family of the category, for menus; "" by default.
  virtual std::string group() const { return std::string(); }
  virtual std::string author() const = 0;
  virtual std::string date() const = 0;
  /// A short description.
  virtual std::string info() const = 0;
  /// The plug-in's own release.
  virtual std::string release() const = 0;
  /// The core release the plug-in was built against; this library's by default.
  virtual std::string zavoraRelease() const { return ZAVORA_RELEASE; }
  /// The part of release() before the first dot ("1" for "1.0").
  virtual std::string major() const { return majorOf(release()); }
  /// The part of release() between the first and the second dot ("0" for "1.0"; "" without a dot).
  virtual std::string minor() const { return minorOf(release()); }
  virtual std::string zavoraMajor() const { return majorOf(zavoraRelease()); }
  virtual std::string zavoraMinor() const { return minorOf(zavoraRelease()); }
  /// A numeric identifier; 0 when the plug-in has none.
  virtual int id() const { return 0; }

  static std::string majorOf(const std::string& release) { return release.substr(0, release.find('.')); }
  static std::string minorOf(const std::string& release) {
    const std::string::size_type dot = release.find('.');
    if (dot == std::string::npos) return std::string();
    const std::string::size_type next = release.find('.', dot + 1);
    return release.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
  }
};

/// Makes the plug-in objects of one kind. A factory registers itself with the PluginLister,
/// usually from a static initialiser (see PluginLister.h), and lives as long as its library.
class FactoryInterface {
public:
  virtual ~FactoryInterface() {}
  /// A new plug-in object for `context` (which may be null); the caller deletes it.
  virtual Plugin* createPluginObject(PluginContext* context) = 0;
};

} // namespace zvr
