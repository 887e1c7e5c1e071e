/*
 * Keeps named values as heap clones that the set owns, in one vector searched from the front.
 * Values are cloned on the way in and again by getData, so callers never share a pointer with the
 * set. Replacing a value keeps its place, while removing a name and setting it again moves it to
 * the end.
 */
#include "host/core/DataSet.h"

namespace zvr {

DataSet::DataSet(const DataSet& other) {
  data_.reserve(other.data_.size());
  for (const auto& entry : other.data_) data_.emplace_back(entry.first, entry.second->clone());
}

DataSet& DataSet::operator=(const DataSet& other) {
  if (this == &other) return *this;
  // All cloning happens before this set changes, so a clone that throws leaves it intact; after
  // the swap, the destructor of copy frees the old values.
  DataSet copy(other);
  data_.swap(copy.data_);
  return *this;
}

DataSet::~DataSet() {
  for (auto& entry : data_) delete entry.second;
}

const DataType* DataSet::find(const std::string& name) const {
  for (const auto& entry : data_)
    if (entry.first == name) return entry.second;
  return nullptr;
}

void DataSet::setData(const std::string& name, const DataType* value) {
  if (value == nullptr) {
    remove(name);
    return;
  }
  // Cloned before the old value is deleted, so that a throwing clone leaves the old one stored.
  DataType* copy = value->clone();
  for (auto& entry : data_)
    if (entry.first == name) {
      delete entry.second;
      entry.second = copy;
      return;
    }
  data_.emplace_back(name, copy);
}

DataType* DataSet::getData(const std::string& name) const {
  const DataType* data = find(name);
  return data == nullptr ? nullptr : data->clone();
}

std::string DataSet::getTypeName(const std::string& name) const {
  const DataType* data = find(name);
  return data == nullptr ? std::string() : data->getTypeName();
}

void DataSet::remove(const std::string& name) {
  for (auto it = data_.begin(); it != data_.end(); ++it)
    if (it->first == name) {
      delete it->second;
      data_.erase(it);
      return;
    }
}

std::vector<std::string> DataSet::names() const {
  std::vector<std::string> result;
  result.reserve(data_.size());
  for (const auto& entry : data_) result.push_back(entry.first);
  return result;
}

Iterator<std::string>* DataSet::getNames() const {
  return new CopyIterator<std::string, std::vector<std::string>>(names());
}

} // namespace zvr
