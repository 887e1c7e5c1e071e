#!/usr/bin/env bash
# Checks the Debian package of BUILD_DIR (make package) as a user of it would: unpacked into a
# scratch root, the installed viewer renders a graph and loads the installed plug-in; the example
# plug-in of examples/hover-marker-plugin is built against that tree only (its CMake package, and
# once more with its pkg-config files) and the installed viewer shows its mark; last, the ABI of
# the libraries against the last release's (scripts/abi-check.sh).
# Needs an X display for the renders: run it under scripts/with-display.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: sdk-check.sh BUILD_DIR}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/zavora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "sdk-check: no $deb (make package)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
fail() { echo "sdk-check: $*" >&2; exit 1; }

echo "== package contents"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb" | awk '{print $6, $7, $8}'
dpkg -x "$deb" "$root"
if find "$root" -path '*internal*' | grep -q .; then fail "the package holds internal headers"; fi

viewer="$root/usr/bin/zavora"
echo "== installed viewer"
[ "$("$viewer" --version)" = "zavora $version" ] || fail "--version does not print $version"
"$viewer" render examples/sample.dot --out "$scratch/plain.png"
[ -s "$scratch/plain.png" ] || fail "no picture"
# Graphviz layouts run in the installed worker process beside the viewer.
printf 'digraph { a -> b -> c; a -> c }\n' > "$scratch/unplaced.dot"
"$viewer" convert "$scratch/unplaced.dot" "$scratch/placed.dot" --layout dot || fail "no dot layout"
grep -q '"pos"' "$scratch/placed.dot" || fail "the dot layout wrote no positions"
# The highlighter from the installed plug-in folder: an interactor that is not offered exits 2.
"$viewer" render examples/sample.dot --interactor NeighborhoodHighlighterInteractor --actions "hover core" \
  --out "$scratch/highlighter.png"

echo "== example plug-in against the installed tree (CMake package)"
cmake -S examples/hover-marker-plugin -B "$scratch/example" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$scratch/example"
grep -q "^Zavora_DIR:PATH=$root/usr/lib/.*cmake/Zavora" "$scratch/example/CMakeCache.txt" || fail "the example did not find the installed package"
if grep -rq -- "-I$PWD" "$scratch/example" 2>/dev/null; then fail "the example's build reaches the source tree"; fi
mkdir "$scratch/plugins"
cp "$scratch/example/libhovermarker.so" "$scratch/plugins/"

echo "== example plug-in against the installed tree (pkg-config)"
PKG_CONFIG_PATH=$(dirname "$(find "$root" -name zavora-gui.pc)")
export PKG_CONFIG_PATH
# shellcheck disable=SC2046
c++ -shared -fPIC -o "$scratch/libhovermarker-pc.so" examples/hover-marker-plugin/HoverMarker.cpp \
  $(pkg-config --cflags --libs zavora-gui) -Wl,--no-undefined
[ -s "$scratch/libhovermarker-pc.so" ] || fail "the pkg-config build made nothing"

echo "== the installed viewer shows the example's mark"
magenta() { scripts/count-colour.py "$1" 255 0 255; }
"$viewer" render examples/sample.dot --plugins "$scratch/plugins" --interactor HoverMarker --actions "hover core" \
  --out "$scratch/marked.png"
"$viewer" render examples/sample.dot --plugins "$scratch/plugins" --interactor HoverMarker --actions "hover-empty" \
  --out "$scratch/unmarked.png"
marked=$(magenta "$scratch/marked.png")
unmarked=$(magenta "$scratch/unmarked.png")
echo "magenta pixels: $marked with the pointer on a node, $unmarked off the nodes"
# The mark is an 18 by 18 square.
[ "$marked" -ge 250 ] || fail "the hovered node is not marked"
[ "$unmarked" -eq 0 ] || fail "a mark without a hovered node"

echo "== the libraries' ABI against the last release's"
scripts/abi-check.sh "$build"
echo "sdk-check: passed"
