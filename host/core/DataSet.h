#pragma once

#include "host/core/Iterator.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zvr {

/// A generic value holder. Holders returned by property accessors belong to the caller.
struct DataMem {
  DataMem() {}
  virtual ~DataMem() {}
};

/// A DataMem holding one value of type T by value.
template <typename T> struct TypedValueContainer : public DataMem {
  T value;
  TypedValueContainer() : value() {}
  explicit TypedValueContainer(const T& v) : value(v) {}
  ~TypedValueContainer() override {}
};

/// A DataMem that points to a heap value of a type known only at run time.
/// The destructor of DataType itself releases nothing; TypedData<T> owns its value.
struct DataType : public DataMem {
  DataType() : value(nullptr) {}
  explicit DataType(void* v) : value(v) {}
  ~DataType() override {}
  /// A new holder with a new copy of the value; the caller deletes it.
  virtual DataType* clone() const = 0;
  /// The run-time type name of the value as the toolchain spells it (typeid(T).name()).
  virtual std::string getTypeName() const = 0;

  void* value;
};

/// A DataType owning the T that `value` points to.
template <typename T> struct TypedData : public DataType {
  /// Takes ownership of `v`, which must have been allocated with new T.
  explicit TypedData(T* v) : DataType(v) {}
  ~TypedData() override { delete static_cast<T*>(value); }
  DataType* clone() const override { return new TypedData<T>(new T(*static_cast<T*>(value))); }
  std::string getTypeName() const override { return std::string(typeid(T).name()); }
};

/// Named, typed parameters (of an algorithm, of a plug-in). Values are kept as copies, in the
/// order of their first setting; copying a DataSet copies every value.
/// Lookups are linear in the number of parameters, which is small.
class DataSet {
public:
  DataSet() {}
  DataSet(const DataSet& other);
  DataSet& operator=(const DataSet& other);
  ~DataSet();

  /// Stores a copy of `value` under `name`, replacing any value of that name.
  template <typename T> void set(const std::string& name, const T& value) {
    TypedData<T> data(new T(value));
    setData(name, &data);
  }

  /// A string literal is stored as a std::string.
  void set(const std::string& name, const char* value) { set<std::string>(name, std::string(value)); }

  /// Copies the value stored under `name` into `value` when there is one of type T; otherwise
  /// leaves `value` alone and returns false.
  template <typename T> bool get(const std::string& name, T& value) const {
    const DataType* data = find(name);
    if (data == nullptr || data->getTypeName() != typeid(T).name()) return false;
    value = *static_cast<const T*>(data->value);
    return true;
  }

  /// Whether a value is stored under `name`, whatever its type.
  bool exist(const std::string& name) const { return find(name) != nullptr; }

  /// Stores a clone of `value` under `name` (removes the name when `value` is null).
  void setData(const std::string& name, const DataType* value);
  /// A clone of the value stored under `name` (the caller deletes it), or null.
  DataType* getData(const std::string& name) const;
  /// The type name of the value under `name` (typeid spelling), or "" when absent.
  std::string getTypeName(const std::string& name) const;

  /// Removes the value stored under `name`, if any.
  void remove(const std::string& name);
  unsigned int size() const { return static_cast<unsigned int>(data_.size()); }
  bool empty() const { return data_.empty(); }

  /// The parameter names in the order of their first setting.
  std::vector<std::string> names() const;
  /// An iterator over the parameter names (the caller deletes it).
  Iterator<std::string>* getNames() const;

private:
  const DataType* find(const std::string& name) const;

  std::vector<std::pair<std::string, DataType*>> data_;
};

} // namespace zvr
