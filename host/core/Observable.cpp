#include "host/core/Observable.h"

#include <algorithm>
#include <unordered_map>

namespace zvr {

// A few observers are found by a scan of the list, the fastest way for a handful; from
// INDEXED_FROM on, a hash index from observer to slot keeps additions and removals constant
// time. Removed observers leave a null slot, so that the positions of a running delivery stay
// valid and a removal shifts nothing; the slots are dropped once they make half of the list
// and no delivery runs.
namespace {
constexpr std::size_t INDEXED_FROM = 16;
}

struct Observable::Index {
  std::unordered_map<Observer*, std::size_t> slots;
};

Observable::~Observable() { delete index_; }

std::size_t Observable::slotOf(Observer* observer) const {
  if (index_ != nullptr) {
    auto found = index_->slots.find(observer);
    return found != index_->slots.end() ? found->second : observers_.size();
  }
  return static_cast<std::size_t>(std::find(observers_.begin(), observers_.end(), observer) - observers_.begin());
}

void Observable::addObserver(Observer* observer) { add(observer, false); }

void Observable::addDeletionObserver(Observer* observer) { add(observer, true); }

void Observable::add(Observer* observer, bool deletionOnly) {
  if (observer == nullptr) return;
  if (slotOf(observer) != observers_.size()) return;
  observers_.push_back(observer);
  deletionOnly_.push_back(deletionOnly);
  if (!deletionOnly) ++watching_;
  if (index_ != nullptr) {
    index_->slots.emplace(observer, observers_.size() - 1);
  } else if (observers_.size() - removed_ >= INDEXED_FROM) {
    index_ = new Index();
    for (std::size_t i = 0; i < observers_.size(); ++i)
      if (observers_[i] != nullptr) index_->slots.emplace(observers_[i], i);
  }
}

void Observable::removeObserver(Observer* observer) {
  if (observer == nullptr) return;
  const std::size_t slot = slotOf(observer);
  if (slot == observers_.size()) return;
  observers_[slot] = nullptr;
  if (!deletionOnly_[slot]) --watching_;
  ++removed_;
  if (index_ != nullptr) index_->slots.erase(observer);
  if (sending_ == 0 && removed_ * 2 >= observers_.size()) compact();
}

void Observable::compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < observers_.size(); ++i)
    if (observers_[i] != nullptr) {
      observers_[kept] = observers_[i];
      deletionOnly_[kept] = deletionOnly_[i];
      ++kept;
    }
  observers_.resize(kept);
  deletionOnly_.resize(kept);
  removed_ = 0;
  if (index_ == nullptr) return;
  if (observers_.size() < INDEXED_FROM) {
    delete index_;
    index_ = nullptr;
    return;
  }
  for (std::size_t i = 0; i < observers_.size(); ++i) index_->slots[observers_[i]] = i;
}

unsigned int Observable::countObservers() const { return static_cast<unsigned int>(observers_.size() - removed_); }

void Observable::deliver(const Event& event) {
  ++sending_;
  // Observers added during delivery do not receive the event being delivered.
  const std::size_t count = observers_.size();
  const bool deletion = event.type() == Event::DELETED;
  for (std::size_t i = 0; i < count && i < observers_.size(); ++i)
    if (Observer* observer = observers_[i]; observer != nullptr && (deletion || !deletionOnly_[i]))
      observer->treatEvent(event);
  if (--sending_ == 0 && removed_ > 0 && removed_ * 2 >= observers_.size()) compact();
}

void Observable::notifyDestroy() {
  sendEvent(Event(*this, Event::DELETED));
  // The object is going away: later notifications (from a base destructor) reach no one.
  if (index_ != nullptr) index_->slots.clear();
  watching_ = 0;
  if (sending_ == 0) {
    observers_.clear();
    deletionOnly_.clear();
    removed_ = 0;
  } else {
    std::fill(observers_.begin(), observers_.end(), nullptr);
    removed_ = observers_.size();
  }
}

} // namespace zvr
