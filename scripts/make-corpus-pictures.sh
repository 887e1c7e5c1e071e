#!/usr/bin/env bash
# Renders graphs of Graphviz's example corpus (Debian's graphviz-doc package) of different kinds
# (clusters, a dark background, records, undirected, large) with `zavora render`, each next to
# Graphviz's own `dot -Tpng` of the same file, into docs/pictures/corpus/NAME-zavora.png and
# NAME-graphviz.png (small pictures, about 480 pixels). zavora lays each file out as the viewer
# does (its own choice of engine); Graphviz with the engine it takes for the file. Runs under a
# private X server when there is no display.
#
# Usage: scripts/make-corpus-pictures.sh [BUILD_DIR]      (default: build; run `make build` first)
# CORPUS=DIR picks another copy of the corpus (default: graphviz-doc's examples/graphs).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
zavora=$build/bin/zavora
corpus=${CORPUS:-/usr/share/doc/graphviz/examples/graphs}
if [ ! -x "$zavora" ]; then
  echo "make-corpus-pictures: no $zavora; build first (make build)" >&2
  exit 1
fi
if ! command -v dot > /dev/null; then
  echo "make-corpus-pictures: no Graphviz 'dot' program (install the graphviz package)" >&2
  exit 1
fi
if [ ! -d "$corpus" ]; then
  echo "make-corpus-pictures: no corpus in $corpus (install the graphviz-doc package)" >&2
  exit 1
fi
out=$root/docs/pictures/corpus
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# NAME FILE (relative to the corpus; a .gz one is inflated first)
graphs=(
  "clust4 directed/clust4.gv"
  "clust directed/clust.gv"
  "clust5 directed/clust5.gv"
  "sdh directed/sdh.gv.gz"
  "crazy directed/crazy.gv.gz"
  "structs directed/structs.gv"
  "fsm directed/fsm.gv"
  "petersen undirected/Petersen.gv"
  "process undirected/process.gv"
  "unix directed/unix.gv"
  "ngk10_4 undirected/ngk10_4.gv"
)

for entry in "${graphs[@]}"; do
  read -r name file <<< "$entry"
  source=$corpus/$file
  if [ ! -f "$source" ]; then
    echo "make-corpus-pictures: $file is not in the corpus; skipped" >&2
    continue
  fi
  input=$work/$name.gv
  case "$source" in
    *.gz) gzip -dc -- "$source" > "$input" ;;
    *) cp -- "$source" "$input" ;;
  esac
  # At most 480 pixels on a side: a file's own "size" may make it smaller.
  dot -Tpng -Gdpi=72 -Gsize=6.67,6.67 -o "$out/$name-graphviz.png" "$input"
  "$root/scripts/with-display.sh" "$zavora" render "$input" --size 480x480 --out "$out/$name-zavora.png" \
    2> "$work/$name.log" || { cat "$work/$name.log" >&2; exit 1; }
  echo "make-corpus-pictures: $name"
done
echo "make-corpus-pictures: pictures written to docs/pictures/corpus/"
