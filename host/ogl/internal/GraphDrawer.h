#pragma once

namespace zvr {
class GlGraphComposite;
// Builds and draws a composite's vertex arrays (work in progress).
class GraphDrawer {
public:
  explicit GraphDrawer(GlGraphComposite* composite) : composite(composite) {}
private:
  GlGraphComposite* composite;
};
} // namespace zvr
