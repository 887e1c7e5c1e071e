#!/usr/bin/env bash
# Regenerates the README's pictures of the neighbourhood highlighter in the node-link diagram
# (docs/images/highlighter-*.png) with `zavora render` on the bundled sample graph: a hover, a
# lock with the pointer on a neighbour, and the neighbours brought around the centre. Runs under a
# private X server when there is no display.
#
# Usage: scripts/make-readme-images.sh [BUILD_DIR]      (default: build; run `make build` first)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
zavora=$build/bin/zavora
if [ ! -x "$zavora" ]; then
  echo "make-readme-images: no $zavora; build first (make build)" >&2
  exit 1
fi
out=$root/docs/images
mkdir -p "$out"

render() {
  "$root/scripts/with-display.sh" "$zavora" render "$root/examples/sample.dot" --size 800x600 \
    --interactor NeighborhoodHighlighterInteractor "$@"
}

# Hovering "pool": its neighbours at distance 1, in the graph's style, on the dimming disc.
render --actions "hover pool" --out "$out/highlighter-hover.png"
# A click locks it; hovering a neighbour paints it green (the centre turns blue under the pointer).
render --actions "hover pool; click pool; hover http" --out "$out/highlighter-lock.png"
# A click on the locked centre brings the neighbours around it while the camera flies there.
render --actions "hover pool; click pool; hover pool; click pool" --out "$out/highlighter-bring.png"

echo "make-readme-images: pictures written to docs/images/"
