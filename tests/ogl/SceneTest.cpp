/*
 * Exercises the name-to-entity registry of GlLayer and the way GlScene builds on it. A layer holds
 * plain pointers without owning them, while each entity knows the layers it is in, so destroying
 * either side has to clear the link held by the other. The scene tests use the "graph" entry of
 * the "Main" layer: the scene remembers its composite apart from that entry, which can therefore
 * be swapped, yet destroying the composite clears both.
 */
#include "host/ogl/GlCircle.h"
#include "host/ogl/GlGraphComposite.h"
#include "host/ogl/GlLayer.h"
#include "host/ogl/GlScene.h"

#include "OglTestSupport.h"

#include <gtest/gtest.h>

namespace zvr {
namespace {

// The caller owns the circle. Layers do not take it over, which is why each test keeps it in a
// unique_ptr or deletes it by hand.
GlCircle* disc() { return new GlCircle(Coord(0, 0), 1.f, Color(0, 0, 0), Color(255, 255, 255)); }

TEST(GlLayer, FindsEntitiesByNameAndKeepsTheirOrder) {
  GlLayer layer("l");
  std::unique_ptr<GlCircle> a(disc()), b(disc()), c(disc());
  layer.addGlEntity(a.get(), "a");
  layer.addGlEntity(b.get(), "b");
  layer.addGlEntity(c.get(), "c");
  EXPECT_EQ(layer.findGlEntity("b"), b.get());
  EXPECT_EQ(layer.findGlEntity("missing"), nullptr);
  ASSERT_EQ(layer.getGlEntities().size(), 3u);
  EXPECT_EQ(layer.getGlEntities()[0].second, a.get());
  EXPECT_EQ(layer.getGlEntities()[2].second, c.get());
}

TEST(GlLayer, AddingUnderATakenNameReplacesWithoutDestroying) {
  GlLayer layer("l");
  std::unique_ptr<GlCircle> first(disc()), second(disc());
  layer.addGlEntity(first.get(), "graph");
  layer.addGlEntity(second.get(), "graph");
  EXPECT_EQ(layer.findGlEntity("graph"), second.get());
  EXPECT_EQ(layer.getGlEntities().size(), 1u);
  // The displaced circle also loses its link back to the layer, not only its entry in the layer's
  // list.
  EXPECT_TRUE(first->getParentLayers().empty());
  first->setVisible(false); // still alive: the layer did not delete it
}

TEST(GlLayer, DeleteUnregistersWithoutDestroying) {
  GlLayer layer("l");
  std::unique_ptr<GlCircle> a(disc());
  layer.addGlEntity(a.get(), "a");
  layer.deleteGlEntity("a");
  EXPECT_EQ(layer.findGlEntity("a"), nullptr);
  EXPECT_TRUE(a->getParentLayers().empty());
  layer.deleteGlEntity("a"); // absent: nothing happens
  EXPECT_TRUE(layer.getGlEntities().empty());
}

TEST(GlLayer, ADestroyedEntityLeavesItsLayers) {
  GlLayer one("one"), two("two");
  GlCircle* a = disc();
  one.addGlEntity(a, "a");
  two.addGlEntity(a, "x");
  // One entity under two names in the same layer: its destruction has to drop both entries.
  two.addGlEntity(a, "y");
  delete a;
  EXPECT_EQ(one.findGlEntity("a"), nullptr);
  EXPECT_TRUE(two.getGlEntities().empty());
}

TEST(GlLayer, ADestroyedLayerReleasesItsEntities) {
  std::unique_ptr<GlCircle> a(disc());
  {
    GlLayer layer("l");
    layer.addGlEntity(a.get(), "a");
    EXPECT_EQ(a->getParentLayers().size(), 1u);
  }
  EXPECT_TRUE(a->getParentLayers().empty());
}

TEST(GlLayer, RefusesANullEntity) {
  GlLayer layer("l");
  layer.addGlEntity(nullptr, "a");
  EXPECT_TRUE(layer.getGlEntities().empty());
}

TEST(GlScene, HasAMainLayerThatCannotBeRemoved) {
  GlScene scene;
  ASSERT_NE(scene.getLayer("Main"), nullptr);
  scene.removeLayer("Main");
  EXPECT_NE(scene.getLayer("Main"), nullptr);
  GlLayer* overlay = scene.addLayer("overlay");
  // Asking for a name already in use returns the existing layer instead of making a second one.
  EXPECT_EQ(scene.addLayer("overlay"), overlay);
  EXPECT_EQ(scene.getLayers().back(), overlay);
  EXPECT_EQ(overlay->getCamera().getScene(), &scene);
  scene.removeLayer("overlay");
  EXPECT_EQ(scene.getLayer("overlay"), nullptr);
}

TEST(GlScene, KeepsItsGraphCompositeWhileGraphIsSwapped) {
  test::DrawnGraph g;
  GlScene scene;
  // Declared after the scene, so both composites are destroyed before it, while it can still
  // unregister them.
  GlGraphComposite main(g.graph.get()), overlay(g.graph.get());
  scene.setGlGraphComposite(&main);
  GlLayer* layer = scene.getLayer("Main");
  EXPECT_EQ(layer->findGlEntity("graph"), &main);

  // What the highlighter's overlay pick does: swap "graph" and back.
  GlSimpleEntity* saved = layer->findGlEntity("graph");
  // This only unregisters the composite, so `saved` stays valid and can be put back below.
  layer->deleteGlEntity("graph");
  layer->addGlEntity(&overlay, "graph");
  // The layer's "graph" entry is now the overlay, but the scene still answers the composite it was
  // given.
  EXPECT_EQ(scene.getGlGraphComposite(), &main);
  layer->deleteGlEntity("graph");
  layer->addGlEntity(saved, "graph");
  EXPECT_EQ(layer->findGlEntity("graph"), &main);
  EXPECT_EQ(scene.getGlGraphComposite(), &main);
}

TEST(GlScene, ForgetsADestroyedGraphComposite) {
  test::DrawnGraph g;
  GlScene scene;
  auto* composite = new GlGraphComposite(g.graph.get());
  scene.setGlGraphComposite(composite);
  delete composite;
  EXPECT_EQ(scene.getGlGraphComposite(), nullptr);
  EXPECT_EQ(scene.getLayer("Main")->findGlEntity("graph"), nullptr);
}

TEST(GlScene, ReplacingTheGraphCompositeOnlyUnregistersTheOldOne) {
  test::DrawnGraph g;
  GlScene scene;
  GlGraphComposite first(g.graph.get()), second(g.graph.get());
  scene.setGlGraphComposite(&first);
  scene.setGlGraphComposite(&second);
  EXPECT_EQ(scene.getGlGraphComposite(), &second);
  // The second composite takes over the first one's entry, so the count stays at one.
  EXPECT_EQ(scene.getLayer("Main")->getGlEntities().size(), 1u);
  scene.setGlGraphComposite(nullptr);
  EXPECT_EQ(scene.getLayer("Main")->findGlEntity("graph"), nullptr);
}

} // namespace
} // namespace zvr
