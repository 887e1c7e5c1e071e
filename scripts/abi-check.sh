#!/usr/bin/env bash
# Compares the ABI of the host libraries in BUILD_DIR (their exported functions and the layouts
# of the types in their public headers, read from the debug information with abigail's abidw)
# with the dumps of the last release in cmake/abi/. A change a built plug-in would break on is
# accepted only when the library's SONAME moved with it (ZAVORA_SOVERSION in CMakeLists.txt); with
# --update the dumps are written anew from BUILD_DIR (do that when the SONAME moves).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: abi-check.sh BUILD_DIR [--update]}
update=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "abi-check: $*" >&2; exit 1; }
command -v abidw >/dev/null || fail "abidw not found (Debian package abigail-tools)"

headers=()
for dir in "$build"/include/host/*/; do headers+=(--headers-dir "$dir"); done
# The translation units' paths are kept relative to the source tree, so that the dumps hold no
# folder of the machine that made them.
dump() {
  abidw "${headers[@]}" --drop-private-types --no-show-locs --no-comp-dir-path --no-corpus-path --out-file "$2" "$1"
  ROOT="$PWD/" python3 -c 'import os, sys; p = sys.argv[1]; t = open(p).read().replace("path=\x27" + os.environ["ROOT"], "path=\x27"); open(p, "w").write(t)' "$2"
}
soname_of() { objdump -p "$1" | awk '/SONAME/ {print $2}'; }

for lib in core ogl gui db; do
  # The library the link for linking names (an older build's files may lie beside it).
  so=$(readlink -f "$build/lib/libzavora-$lib.so" 2>/dev/null || true)
  [ -n "$so" ] && [ -f "$so" ] || fail "no libzavora-$lib in $build/lib"
  soname=$(soname_of "$so")
  baseline="cmake/abi/libzavora-$lib.abi.gz"
  dump "$so" "$scratch/new.abi"
  if [ "$update" = "--update" ]; then
    mkdir -p cmake/abi
    gzip -9 -n -c "$scratch/new.abi" >"$baseline"
    echo "abi-check: $baseline written for $soname"
    continue
  fi
  [ -f "$baseline" ] || fail "no $baseline: write it with scripts/abi-check.sh $build --update"
  gunzip -c "$baseline" >"$scratch/old.abi"
  old_soname=$(grep -o -m 1 "soname='[^']*'" "$scratch/old.abi" | cut -d"'" -f2)
  status=0
  abidiff --no-show-locs "$scratch/old.abi" "$scratch/new.abi" >"$scratch/report" 2>&1 || status=$?
  # abidiff's status bits: 1 error, 2 usage error, 4 an ABI change, 8 an incompatible one.
  if (( status & 3 )); then cat "$scratch/report" >&2; fail "abidiff could not compare libzavora-$lib"; fi
  if (( status & 8 )); then
    if [ "$old_soname" = "$soname" ]; then
      head -n 60 "$scratch/report" >&2
      fail "libzavora-$lib changed its ABI incompatibly but kept the SONAME $soname: raise ZAVORA_SOVERSION in CMakeLists.txt and run scripts/abi-check.sh $build --update"
    fi
    echo "abi-check: libzavora-$lib: incompatible changes since $old_soname, released as $soname (refresh the dumps with --update)"
  elif (( status & 4 )); then
    echo "abi-check: libzavora-$lib ($soname): compatible additions only"
    sed -n '1,12p' "$scratch/report"
  else
    echo "abi-check: libzavora-$lib ($soname): the ABI of the last release, unchanged"
  fi
done
