#pragma once

#include <string>
#include <unordered_map>

namespace zvr {
namespace internal {

/// The one answer every reader gives to a value the drawing cannot use: a position, size,
/// width, colour or direction that is not a number, not finite, out of the drawable range or of
/// the wrong kind. The value is not used, the element keeps the default, and a warning names
/// the file, the element, the attribute, the value and the default, in the DOT reader's words:
///   FILE: node 'a': x="1e30" is not usable; the node is left at the origin
/// The first bad value of each attribute is warned about; the later ones of that attribute are
/// counted and reported in one line when the policy ends. Such a value never fails the file
/// (the attribute itself stays in the model as the file wrote it where the reader keeps it).
class ValuePolicy {
public:
  /// The largest coordinate drawn (as the DOT reader's), and the largest side of a node.
  static constexpr double MAX_COORDINATE = 1e7;
  static constexpr double MAX_SIDE = 1e6;

  explicit ValuePolicy(std::string sourceName) : sourceName(std::move(sourceName)) {}
  ~ValuePolicy();
  ValuePolicy(const ValuePolicy&) = delete;
  ValuePolicy& operator=(const ValuePolicy&) = delete;

  /// `text` read as a finite number in [low, high] into `value`; otherwise warns (for `element`,
  /// e.g. "node 'a'", its `attribute`, and `instead`, e.g. "the node is left at the origin")
  /// and returns false, `value` untouched.
  bool number(const std::string& element, const std::string& attribute, const std::string& text, double low, double high,
              double& value, const char* instead);
  /// The same for a value the format parsed already.
  bool number(const std::string& element, const std::string& attribute, double given, double low, double high,
              double& value, const char* instead);
  /// A coordinate: number() within MAX_COORDINATE.
  bool coordinate(const std::string& element, const std::string& attribute, const std::string& text, double& value) {
    return number(element, attribute, text, -MAX_COORDINATE, MAX_COORDINATE, value, "the node is left at the origin");
  }
  /// Reports an unusable value of another kind (a colour, a direction word).
  void reject(const std::string& element, const std::string& attribute, const std::string& text, const char* instead);

private:
  std::string sourceName;
  std::unordered_map<std::string, unsigned long> moreOf; // attribute -> bad values after the first
};

/// "node 'a'" / "edge 'a' -> 'b'": an element as the warnings name it.
std::string nodeWhere(const std::string& id);
std::string edgeWhere(const std::string& source, const std::string& target, bool directed);

} // namespace internal
} // namespace zvr
