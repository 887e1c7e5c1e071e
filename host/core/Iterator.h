#pragma once

#include <memory>

namespace zvr {

/// A one-pass iterator returned by graph queries. The caller deletes it
/// (or lets iterate()/forEach do so when the loop ends).
template <class T> struct Iterator {
  virtual ~Iterator() {}
  /// The next element; call only after hasNext() answered true.
  virtual T next() = 0;
  virtual bool hasNext() = 0;
};

/// Range adaptor over an owned Iterator<T>: `for (node n : iterate(g->getNodes()))`.
/// The iterator is deleted when the loop ends, also when it is left early.
template <class T> class IteratorRange {
public:
  explicit IteratorRange(Iterator<T>* it) : it_(it) {}

  class iterator {
  public:
    iterator() : it_(nullptr), done_(true) {}
    explicit iterator(Iterator<T>* it) : it_(it), done_(false) { advance(); }
    const T& operator*() const { return current_; }
    iterator& operator++() { advance(); return *this; }
    bool operator!=(const iterator& o) const { return done_ != o.done_; }
    bool operator==(const iterator& o) const { return done_ == o.done_; }

  private:
    void advance() {
      if (it_ && it_->hasNext())
        current_ = it_->next();
      else
        done_ = true;
    }
    Iterator<T>* it_;
    T current_{};
    bool done_;
  };

  iterator begin() { return iterator(it_.get()); }
  iterator end() { return iterator(); }

private:
  std::unique_ptr<Iterator<T>> it_;
};

template <class T> IteratorRange<T> iterate(Iterator<T>* it) { return IteratorRange<T>(it); }

/// Iterator over a copy of a standard container's elements.
template <class T, class Container> class CopyIterator : public Iterator<T> {
public:
  explicit CopyIterator(Container c) : data_(std::move(c)), pos_(data_.begin()) {}
  T next() override { return *pos_++; }
  bool hasNext() override { return pos_ != data_.end(); }

private:
  Container data_;
  typename Container::const_iterator pos_;
};

} // namespace zvr

/// Loops over the elements of an owned iterator and deletes it when the loop ends.
#define forEach(VAR, IT) for (auto VAR : ::zvr::iterate(IT))
