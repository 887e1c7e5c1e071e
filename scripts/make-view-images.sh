#!/usr/bin/env bash
# Regenerates the pictures of the neighbourhood highlighter in the histogram and the 2D
# scatter-plot views (docs/images/view-*.png) with `zavora render` on the bundled sample graph,
# under a private X server when there is no display.
#
# Usage: scripts/make-view-images.sh [BUILD_DIR]      (default: build; run `make build` first)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
zavora=$build/bin/zavora
if [ ! -x "$zavora" ]; then
  echo "make-view-images: no $zavora; build first (make build)" >&2
  exit 1
fi
out=$root/docs/images
mkdir -p "$out"

# The tool is chosen by its action text, the same in every view.
render() {
  "$root/scripts/with-display.sh" "$zavora" render "$root/examples/sample.dot" \
    --interactor "Highlight node neighborhood" "$@"
}

# Hovering a node: its neighbourhood over the dimmed plot.
render --view "Histogram view" --size 900x600 --actions "hover bloom" --out "$out/view-histogram-hover.png"
render --view "Scatter Plot 2D view" --size 900x600 --actions "hover jit" --out "$out/view-scatter-hover.png"
# Lock, then bring the neighbours around the centre.
render --view "Scatter Plot 2D view" --size 900x600 --actions "hover jit; click jit; click jit" \
  --out "$out/view-scatter-brought.png"
# The whole viewer: the tool's icon in the view's interactor bar, its settings on the right.
render --view "Histogram view" --window --size 1200x760 --actions "hover bloom" \
  --out "$out/view-histogram-window.png"

echo "make-view-images: pictures written to docs/images/"
