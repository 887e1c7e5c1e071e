#pragma once

#include "host/core/Color.h"
#include "host/core/Coord.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zvr {

/// How a MutableContainer keeps values of TYPE.
///
/// The general case keeps each value as a pointer to a heap copy owned by the container, so
/// that large values (positions, bend lists, strings) are never copied on read: get() returns
/// a const reference to the stored object. Small values (see the specialisations below) are
/// kept directly and returned by value.
///
/// - `Value`: what a container slot holds.
/// - `ReturnedValue`, `ReturnedConstValue`: what reads give back.
/// - `get(v)`: the stored value in returned form. `equal(a, b)`: value equality of two values.
/// - `clone(v)`: a new stored copy of a value; `destroy(v)`: releases a stored value.
/// - `defaultValue()`: the value of a default-constructed TYPE.
template <typename TYPE> struct StoredType {
  typedef TYPE* Value;
  typedef const TYPE& ReturnedValue;
  typedef const TYPE& ReturnedConstValue;
  enum { isPointer = 1 };

  static ReturnedConstValue get(const Value& v) { return *v; }
  static bool equal(const TYPE& a, const TYPE& b) { return a == b; }
  static Value clone(const TYPE& v) { return new TYPE(v); }
  static void destroy(Value v) { delete v; }
  static TYPE defaultValue() { return TYPE(); }
};

/// Values kept directly in the slot: copying and releasing them cost nothing, and a read costs
/// one memory access, not two (positions and sizes are read per element on every hover and draw).
/// Reads return a copy, so a value read stays valid whatever is written afterwards.
#define ZVR_DIRECT_STORED_TYPE(TYPE)                                             \
  template <> struct StoredType<TYPE> {                                          \
    typedef TYPE Value;                                                          \
    typedef TYPE ReturnedValue;                                                  \
    typedef TYPE ReturnedConstValue;                                             \
    enum { isPointer = 0 };                                                      \
    static ReturnedConstValue get(const Value& v) { return v; }                  \
    static bool equal(const TYPE& a, const TYPE& b) { return a == b; }           \
    static Value clone(const TYPE& v) { return v; }                              \
    static void destroy(Value) {}                                                \
    static Value defaultValue() { return Value{}; }                              \
  };

ZVR_DIRECT_STORED_TYPE(bool)
ZVR_DIRECT_STORED_TYPE(char)
ZVR_DIRECT_STORED_TYPE(int)
ZVR_DIRECT_STORED_TYPE(unsigned int)
ZVR_DIRECT_STORED_TYPE(long)
ZVR_DIRECT_STORED_TYPE(unsigned long)
ZVR_DIRECT_STORED_TYPE(float)
ZVR_DIRECT_STORED_TYPE(double)
ZVR_DIRECT_STORED_TYPE(Vec3f)

#undef ZVR_DIRECT_STORED_TYPE

/// Colours as above; two are equal when their four bytes are, compared at once (every write
/// compares its value with the default, and a byte-by-byte test costs four loads and branches).
template <> struct StoredType<Color> {
  typedef Color Value;
  typedef Color ReturnedValue;
  typedef Color ReturnedConstValue;
  enum { isPointer = 0 };
  static_assert(sizeof(Color) == sizeof(std::uint32_t) && std::is_trivially_copyable<Color>::value,
                "a colour is its four bytes");
  static ReturnedConstValue get(const Value& v) { return v; }
  static bool equal(const Color& a, const Color& b) {
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
  }
  static Value clone(const Color& v) { return v; }
  static void destroy(Value) {}
  static Value defaultValue() { return Value{}; }
};

} // namespace zvr
