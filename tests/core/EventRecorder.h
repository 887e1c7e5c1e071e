/*
 * Turns graph and property events into texts, appended to a public list in order of arrival.
 * Deletion is tested first, then the two event classes are tried by dynamic_cast; an event that
 * matches none of these leaves no entry.
 */
#pragma once

#include "host/core/Observable.h"

#include <string>
#include <vector>

namespace zvr {
namespace test {

/// Records the events it receives as short texts ("BEFORE_SET_NODE_VALUE 3", "DEL_NODE 2",
/// "DELETE"), so that tests can compare whole sequences.
class EventRecorder : public Observer {
public:
  void treatEvent(const Event& event) override {
    if (event.type() == Event::DELETED) {
      events.push_back("DELETE");
      return;
    }
    if (auto* p = dynamic_cast<const PropertyEvent*>(&event)) {
      // The event type is used directly as an index, so this table must keep the order of the
      // property event enumerators, counted from 0.
      static const char* const names[] = {"BEFORE_SET_NODE_VALUE", "AFTER_SET_NODE_VALUE", "BEFORE_SET_ALL_NODE_VALUE",
                                          "AFTER_SET_ALL_NODE_VALUE", "BEFORE_SET_EDGE_VALUE", "AFTER_SET_EDGE_VALUE",
                                          "BEFORE_SET_ALL_EDGE_VALUE", "AFTER_SET_ALL_EDGE_VALUE"};
      std::string text = names[p->getType()];
      if (p->getNode().isValid()) text += " " + std::to_string(p->getNode().id);
      events.push_back(text);
      return;
    }
    if (auto* g = dynamic_cast<const GraphEvent*>(&event)) {
      static const char* const names[] = {"ADD_NODE", "DEL_NODE", "ADD_EDGE", "DEL_EDGE", "REVERSE_EDGE",
                                          "BEFORE_SET_ENDS", "AFTER_SET_ENDS", "ADD_SUBGRAPH", "DEL_SUBGRAPH",
                                          "ADD_LOCAL_PROPERTY", "BEFORE_DEL_LOCAL_PROPERTY",
                                          "AFTER_DEL_LOCAL_PROPERTY", "CLEAR"};
      std::string text = names[g->getType()];
      // The id is added only when the event carries a valid node; otherwise the text is the bare
      // name.
      if (g->getNode().isValid()) text += " " + std::to_string(g->getNode().id);
      events.push_back(text);
    }
  }
  std::vector<std::string> events;
};

} // namespace test
} // namespace zvr
