#pragma once

#include <climits>

namespace zvr {

class GlSimpleEntity;
class Graph;

/// What a pick found.
enum SelectedEntityType { UNKNOW_SELECTED = 0, NODE_SELECTED = 1, EDGE_SELECTED = 2, SIMPLE_ENTITY_SELECTED = 3 };

/// Which kinds of entities a pick looks for. Bits; combine them with `|`:
/// `RenderingEntitiesFlag(RenderingNodes | RenderingWithoutRemove)`.
/// RenderingWithoutRemove is accepted for callers that pass it: a pick never changes the scene.
enum RenderingEntitiesFlag {
  RenderingSimpleEntities = 1,
  RenderingNodes = 2,
  RenderingEdges = 4,
  RenderingAll = 7,
  RenderingWithoutRemove = 8
};

inline RenderingEntitiesFlag operator|(RenderingEntitiesFlag a, RenderingEntitiesFlag b) {
  return RenderingEntitiesFlag(int(a) | int(b));
}

/// One result of GlScene::selectEntities: a simple entity, or a node or edge of a graph (given
/// by its id and the graph of the composite that drew it). Empty by default: no entity, the
/// invalid id (all bits set), UNKNOW_SELECTED, no graph. Holds no ownership.
struct SelectedEntity {
  SelectedEntity() = default;
  explicit SelectedEntity(GlSimpleEntity* entity)
      : simpleEntity(entity), entityType(entity ? SIMPLE_ENTITY_SELECTED : UNKNOW_SELECTED) {}
  SelectedEntity(Graph* graph, unsigned int id, SelectedEntityType type)
      : complexEntityId(id), entityType(type), complexEntityGraph(graph) {}

  SelectedEntityType getEntityType() const { return entityType; }
  /// The node or edge id; all bits set for a simple entity or an empty result.
  unsigned int getComplexEntityId() const { return complexEntityId; }
  GlSimpleEntity* getSimpleEntity() const { return simpleEntity; }
  Graph* getComplexEntityGraph() const { return complexEntityGraph; }

  GlSimpleEntity* simpleEntity = nullptr;
  unsigned int complexEntityId = UINT_MAX;
  SelectedEntityType entityType = UNKNOW_SELECTED;
  Graph* complexEntityGraph = nullptr;
};

} // namespace zvr
