#!/usr/bin/env bash
# Makes the README's side-by-side pictures of the multilevel layout and sfdp on a ring of 500
# nodes, a tree of 511 and a 10x10 grid beside 200 isolated nodes: each graph laid out by
# `zavora convert --layout ENGINE`, then drawn by `zavora render`.
# Usage: scripts/make-layout-pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 - "$scratch" <<'PY'
import sys
folder = sys.argv[1]
def write(name, count, edges):
    with open(f"{folder}/{name}.dot", "w") as f:
        f.write("graph g {\n  node [shape=point, width=0.08];\n")
        for n in range(count): f.write(f"  n{n};\n")
        for a, b in edges: f.write(f"  n{a} -- n{b};\n")
        f.write("}\n")
write("ring", 500, [(i, (i + 1) % 500) for i in range(500)])
write("tree", 511, [(i, (i - 1) // 2) for i in range(1, 511)])
grid = [(r * 10 + c, r * 10 + c + 1) for r in range(10) for c in range(9)]
grid += [(r * 10 + c, r * 10 + c + 10) for r in range(9) for c in range(10)]
write("grid-isolated", 300, grid)
PY
for graph in ring tree grid-isolated; do
  for engine in multilevel sfdp; do
    "$build/bin/zavora" convert "$scratch/$graph.dot" "$scratch/$graph-$engine.dot" --layout "$engine"
    scripts/with-display.sh "$build/bin/zavora" render "$scratch/$graph-$engine.dot" --size 360x360 \
      --out "docs/images/layout-$graph-$engine.png"
  done
done
