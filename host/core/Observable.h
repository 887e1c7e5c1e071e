#pragma once

#include "host/core/Node.h"

#include <vector>

namespace zvr {

class Observable;

/// What an Observable tells its observers.
class Event {
public:
  enum EventType {
    DELETED = 0, ///< the sender is being destroyed
    MODIFIED = 1, ///< the sender changed (see the subclass for what)
  };
  Event(const Observable& sender, EventType type) : sender_(const_cast<Observable*>(&sender)), type_(type) {}
  virtual ~Event() {}
  Observable* sender() const { return sender_; }
  EventType type() const { return type_; }

private:
  Observable* sender_;
  EventType type_;
};

/// Structure changes of a graph.
class GraphEvent : public Event {
public:
  enum GraphEventType { ADD_NODE, DEL_NODE, ADD_EDGE, DEL_EDGE, REVERSE_EDGE, BEFORE_SET_ENDS, AFTER_SET_ENDS,
                        ADD_SUBGRAPH, DEL_SUBGRAPH, ADD_LOCAL_PROPERTY, BEFORE_DEL_LOCAL_PROPERTY,
                        AFTER_DEL_LOCAL_PROPERTY, CLEAR };
  GraphEvent(const Observable& graph, GraphEventType type, unsigned int id = UINT_MAX)
      : Event(graph, MODIFIED), graphType_(type), id_(id) {}
  GraphEventType getType() const { return graphType_; }
  node getNode() const { return node(id_); }
  edge getEdge() const { return edge(id_); }

private:
  GraphEventType graphType_;
  unsigned int id_;
};

/// Value changes of a property, sent before and after each write.
class PropertyEvent : public Event {
public:
  enum PropertyEventType { BEFORE_SET_NODE_VALUE, AFTER_SET_NODE_VALUE, BEFORE_SET_ALL_NODE_VALUE,
                           AFTER_SET_ALL_NODE_VALUE, BEFORE_SET_EDGE_VALUE, AFTER_SET_EDGE_VALUE,
                           BEFORE_SET_ALL_EDGE_VALUE, AFTER_SET_ALL_EDGE_VALUE };
  PropertyEvent(const Observable& prop, PropertyEventType type, unsigned int id = UINT_MAX)
      : Event(prop, MODIFIED), propType_(type), id_(id) {}
  PropertyEventType getType() const { return propType_; }
  node getNode() const { return node(id_); }
  edge getEdge() const { return edge(id_); }

private:
  PropertyEventType propType_;
  unsigned int id_;
};

/// Receives the events of the Observables it was added to.
class Observer {
public:
  virtual ~Observer() {}
  virtual void treatEvent(const Event&) {}
  virtual void treatEvents(const std::vector<Event>&) {}
};

/// Something others can observe. Events are delivered synchronously, in the order of
/// addObserver; an observer may remove itself (or others) while being told.
class Observable {
public:
  Observable() = default;
  Observable(const Observable&) : observers_() {} // observers are not copied
  Observable& operator=(const Observable&) { return *this; }
  virtual ~Observable();

  /// Adds `observer` once (a second call changes nothing). Amortised constant time.
  void addObserver(Observer* observer);
  /// Adds `observer`, once, to be told only that this object is being destroyed
  /// (Event::DELETED): it costs the senders of other events nothing (hasObservers() does not
  /// count it). An observer already added keeps the kind it was added with.
  void addDeletionObserver(Observer* observer);
  /// Removes `observer` when present. Amortised constant time.
  void removeObserver(Observer* observer);
  unsigned int countObservers() const;
  /// Whether any observer wants the events other than Event::DELETED. Constant time; lets a
  /// sender skip building an event nobody receives.
  bool hasObservers() const { return watching_ > 0; }

  /// Tells every observer that this object is being destroyed (Event::DELETED).
  void notifyDestroy();

protected:
  /// Delivers `event` to every observer; returns at once when there is none.
  void sendEvent(const Event& event) {
    if (event.type() == Event::DELETED ? observers_.size() > removed_ : watching_ > 0) deliver(event);
  }

private:
  struct Index;
  void deliver(const Event& event);
  void add(Observer* observer, bool deletionOnly);
  /// The slot of `observer`, or observers_.size() when absent.
  std::size_t slotOf(Observer* observer) const;
  /// Drops the empty slots (never while a delivery runs: its positions must stay valid).
  void compact();

  // In the order of addition; a removed observer leaves an empty slot, dropped once they make
  // half of the list, so that a removal moves nothing.
  std::vector<Observer*> observers_;
  std::vector<bool> deletionOnly_; // per slot of observers_: told of Event::DELETED alone
  std::size_t removed_ = 0;        // empty slots in observers_
  std::size_t watching_ = 0;       // observers told of every event
  Index* index_ = nullptr;  // observer to slot, kept once many observe (see Observable.cpp)
  unsigned int sending_ = 0;
};

} // namespace zvr
