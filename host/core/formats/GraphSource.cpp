/*
 * Maps lower-cased URI schemes to shared sources, with one mutex guarding both registration and
 * lookup.
 */
#include "host/core/formats/GraphSource.h"

#include "host/core/internal/ContentSniffing.h"

#include <map>
#include <mutex>

namespace zvr {

namespace {

std::mutex sourcesMutex;

std::map<std::string, std::shared_ptr<GraphSource>>& sources() {
  static std::map<std::string, std::shared_ptr<GraphSource>> registered;
  return registered;
}

} // namespace

void registerGraphSource(const std::string& scheme, std::shared_ptr<GraphSource> source) {
  std::lock_guard<std::mutex> lock(sourcesMutex);
  if (source)
    sources()[internal::lowerText(scheme)] = std::move(source);
  else
    sources().erase(internal::lowerText(scheme));
}

std::shared_ptr<GraphSource> graphSourceFor(const std::string& location) {
  const size_t colon = location.find("://");
  // A location without "://", or with nothing before it, has no scheme and counts as a plain path.
  if (colon == std::string::npos || colon == 0) return nullptr;
  std::lock_guard<std::mutex> lock(sourcesMutex);
  auto it = sources().find(internal::lowerText(location.substr(0, colon)));
  // Returns a shared copy, so the source outlives the lock even if its scheme is replaced or
  // removed meanwhile.
  return it == sources().end() ? nullptr : it->second;
}

} // namespace zvr
