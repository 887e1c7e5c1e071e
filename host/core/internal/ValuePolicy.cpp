/*
 * Range-checks numbers given as text or already parsed, and sends the ones it turns down to
 * qWarning. Both number() forms end in reject() on failure, which keeps one counter per attribute
 * name for the object's lifetime. The destructor prints those counters, so the totals come out
 * only when the object dies.
 */
#include "host/core/internal/ValuePolicy.h"

#include "host/core/internal/AttributeColumns.h"

#include <QtGlobal>

#include <cmath>

namespace zvr {
namespace internal {

namespace {

/// A value as a warning quotes it: at most 64 bytes of it.
std::string quoted(const std::string& text) { return text.size() <= 64 ? text : text.substr(0, 61) + "..."; }

} // namespace

ValuePolicy::~ValuePolicy() {
  for (const auto& more : moreOf)
    if (more.second > 0)
      qWarning("%s: %lu more unusable values of '%s' were left at the default", sourceName.c_str(), more.second,
               more.first.c_str());
}

void ValuePolicy::reject(const std::string& element, const std::string& attribute, const std::string& text,
                         const char* instead) {
  auto seen = moreOf.find(attribute);
  if (seen != moreOf.end()) {
    ++seen->second;
    return;
  }
  // Starts at 0 because this first value is printed in full below: three bad values of one
  // attribute give one full warning and a closing count of 2. The key leaves out the element, so
  // nodes and edges share the count of an attribute name.
  moreOf.emplace(attribute, 0);
  qWarning("%s: %s: %s=\"%s\" is not usable; %s", sourceName.c_str(), element.c_str(), attribute.c_str(),
           quoted(text).c_str(), instead);
}

bool ValuePolicy::number(const std::string& element, const std::string& attribute, const std::string& text, double low,
                         double high, double& value, const char* instead) {
  double v;
  if (readFiniteNumber(text, v) && v >= low && v <= high) {
    value = v;
    return true;
  }
  reject(element, attribute, text, instead);
  return false;
}

bool ValuePolicy::number(const std::string& element, const std::string& attribute, double given, double low,
                         double high, double& value, const char* instead) {
  if (std::isfinite(given) && given >= low && given <= high) {
    value = given;
    return true;
  }
  reject(element, attribute, numberText(given), instead);
  return false;
}

// An id of 70 bytes shows as its first 61 and three dots, 64 in all.
std::string nodeWhere(const std::string& id) { return "node '" + quoted(id) + "'"; }

std::string edgeWhere(const std::string& source, const std::string& target, bool directed) {
  return "edge '" + quoted(source) + (directed ? "' -> '" : "' -- '") + quoted(target) + "'";
}

} // namespace internal
} // namespace zvr
