#pragma once

namespace zvr {
class GlGraphComposite;
// Spatial index of a composite's nodes and edges (work in progress).
class GraphPicker {
public:
  explicit GraphPicker(GlGraphComposite* composite) : composite(composite) {}
private:
  GlGraphComposite* composite;
};
} // namespace zvr
