#!/usr/bin/env bash
# Regenerates the README's comparison pictures (docs/images/compare-NAME-graphviz.png and
# compare-NAME-zavora.png): each examples/compare-NAME.dot drawn by Graphviz (`dot -Tpng`) and by
# `zavora render`. Graphviz lays each file out once (`dot -Tdot`, which follows the file's own
# "layout" attribute); both pictures draw that same layout, so what differs is the drawing only.
# Runs under a private X server when there is no display.
#
# Usage: scripts/make-graphviz-comparison.sh [BUILD_DIR]      (default: build; run `make build` first)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
zavora=$build/bin/zavora
if [ ! -x "$zavora" ]; then
  echo "make-graphviz-comparison: no $zavora; build first (make build)" >&2
  exit 1
fi
if ! command -v dot > /dev/null; then
  echo "make-graphviz-comparison: no Graphviz 'dot' program (install the graphviz package)" >&2
  exit 1
fi
out=$root/docs/images
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

for file in "$root"/examples/compare-*.dot; do
  name=$(basename "$file" .dot)
  dot -Tdot -o "$work/$name.laid.dot" "$file"
  dot -Tpng -Gdpi=72 -o "$out/$name-graphviz.png" "$work/$name.laid.dot"
  # The same size as Graphviz's picture, so that both show the graph at the same scale.
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); w,h=struct.unpack(">II",d[16:24]); print(f"{max(w,200)}x{max(h,150)}")' "$out/$name-graphviz.png")
  "$root/scripts/with-display.sh" "$zavora" render "$work/$name.laid.dot" --size "$size" --out "$out/$name-zavora.png"
  echo "make-graphviz-comparison: $name ($size)"
done
echo "make-graphviz-comparison: pictures written to docs/images/"
