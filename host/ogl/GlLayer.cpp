/*
 * Keeps a list of named entities and draws the visible ones in list order through the layer's own
 * camera. The link to an entity goes both ways: the list holds the entity, and the entity's
 * parents hold this layer once, however many names it has here. Adding and removing keep both
 * sides in step, and entries leave the list only through removeAt. A destroyed entity is dropped
 * from both sides, then reported to the scene.
 */
#include "host/ogl/GlLayer.h"

#include "host/ogl/GlScene.h"
#include "host/ogl/GlSimpleEntity.h"

#include <QtGlobal>

#include <algorithm>

namespace zvr {

GlLayer::GlLayer(const std::string& n, GlScene* s) : name(n), scene(s), camera(s) {}

GlLayer::~GlLayer() { clear(); }

void GlLayer::setCamera(const Camera& c) {
  camera = c;
  // The copy may bring along the scene of `c`, so this layer's own is put back.
  camera.setScene(scene);
}

void GlLayer::removeAt(std::size_t index) {
  GlSimpleEntity* e = entities[index].second;
  entities.erase(entities.begin() + long(index));
  // The entity forgets this layer once it is held here no more.
  const bool stillHeld = std::any_of(entities.begin(), entities.end(), [e](const auto& p) { return p.second == e; });
  if (!stillHeld) {
    auto& parents = e->parents;
    auto it = std::find(parents.begin(), parents.end(), this);
    if (it != parents.end()) parents.erase(it);
  }
}

void GlLayer::addGlEntity(GlSimpleEntity* entity, const std::string& entityName) {
  if (!entity) {
    qWarning("GlLayer::addGlEntity: null entity \"%s\" refused in layer \"%s\"", entityName.c_str(), name.c_str());
    return;
  }
  // Freeing the name first keeps names unique; an entity added again under its name moves to the
  // end and draws last.
  deleteGlEntity(entityName);
  entities.emplace_back(entityName, entity);
  if (std::find(entity->parents.begin(), entity->parents.end(), this) == entity->parents.end())
    entity->parents.push_back(this);
}

GlSimpleEntity* GlLayer::findGlEntity(const std::string& entityName) const {
  for (const auto& p : entities)
    if (p.first == entityName) return p.second;
  return nullptr;
}

void GlLayer::deleteGlEntity(const std::string& entityName) {
  for (std::size_t i = 0; i < entities.size(); ++i)
    if (entities[i].first == entityName) {
      removeAt(i);
      return;
    }
}

void GlLayer::deleteGlEntity(GlSimpleEntity* entity) {
  // Runs backwards because removeAt shifts the later entries down; a forward loop would skip the
  // second of two neighbours.
  for (std::size_t i = entities.size(); i-- > 0;)
    if (entities[i].second == entity) removeAt(i);
}

void GlLayer::clear() {
  while (!entities.empty()) removeAt(entities.size() - 1);
}

void GlLayer::entityDestroyed(GlSimpleEntity* entity) {
  deleteGlEntity(entity);
  // deleteGlEntity drops this layer from the entity's parents; make sure even if it was not held.
  auto& parents = entity->parents;
  parents.erase(std::remove(parents.begin(), parents.end(), this), parents.end());
  if (scene) scene->entityDestroyed(entity);
}

void GlLayer::draw(float lod) {
  if (!visible) return;
  camera.initGl();
  for (const auto& p : entities)
    if (p.second->isVisible()) p.second->draw(lod, &camera);
}

BoundingBox GlLayer::getBoundingBox() const {
  BoundingBox box;
  for (const auto& p : entities)
    if (p.second->isVisible()) box.expand(p.second->getBoundingBox());
  return box;
}

} // namespace zvr
