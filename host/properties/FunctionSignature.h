#pragma once

#include <string>

namespace zvr {
namespace internal {

/// The compiler's full signature of a function (__PRETTY_FUNCTION__) in one stable spelling:
/// the template arguments after "[with " are separated by ", " whatever the compiler version
/// uses ("; " in recent GCC releases), so that warning lines read the same on every build.
inline std::string functionSignature(const char* prettyFunction) {
  std::string text(prettyFunction);
  const std::string::size_type with = text.find("[with ");
  if (with == std::string::npos) return text;
  for (std::string::size_type i = text.find("; ", with); i != std::string::npos; i = text.find("; ", i + 2))
    text[i] = ',';
  return text;
}

} // namespace internal
} // namespace zvr

/// The full signature of the enclosing function, as a std::string (see functionSignature).
#define ZVR_FUNCTION_SIGNATURE ::zvr::internal::functionSignature(__PRETTY_FUNCTION__)
