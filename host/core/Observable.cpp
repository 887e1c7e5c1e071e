#include "host/core/Observable.h"

#include <algorithm>

namespace zvr {

// Observers removed while events are being sent leave a null slot, compacted once the
// outermost sendEvent() returns, so that indices stay valid during delivery.

Observable::~Observable() {}

void Observable::addObserver(Observer* observer) {
  if (observer == nullptr) return;
  if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return;
  observers_.push_back(observer);
}

void Observable::removeObserver(Observer* observer) {
  auto it = std::find(observers_.begin(), observers_.end(), observer);
  if (it == observers_.end()) return;
  if (sending_ > 0) {
    *it = nullptr;
    removedWhileSending_ = true;
  } else {
    observers_.erase(it);
  }
}

unsigned int Observable::countObservers() const {
  return static_cast<unsigned int>(std::count_if(observers_.begin(), observers_.end(),
                                                 [](Observer* o) { return o != nullptr; }));
}

void Observable::deliver(const Event& event) {
  ++sending_;
  // Observers added during delivery do not receive the event being delivered.
  const std::size_t count = observers_.size();
  for (std::size_t i = 0; i < count && i < observers_.size(); ++i)
    if (Observer* observer = observers_[i]) observer->treatEvent(event);
  // Compacted only when an observer went during the delivery: a plain delivery costs no pass.
  if (--sending_ == 0 && removedWhileSending_) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
    removedWhileSending_ = false;
  }
}

void Observable::notifyDestroy() {
  sendEvent(Event(*this, Event::DELETED));
  // The object is going away: later notifications (from a base destructor) reach no one.
  if (sending_ == 0) {
    observers_.clear();
  } else {
    std::fill(observers_.begin(), observers_.end(), nullptr);
    removedWhileSending_ = true;
  }
}

} // namespace zvr
