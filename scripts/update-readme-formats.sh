#!/usr/bin/env bash
# Writes the registry's table of formats (`zavora formats --markdown`) into README.md, below the
# line that says it is made from the registry; graph_format_tests checks that they agree.
#   scripts/update-readme-formats.sh [BUILD_DIR [README]]   (defaults: build, the tree's README.md)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${1:-$root/build}
readme=${2:-$root/README.md}
table=$("$build/bin/zavora" formats --markdown)
marker='made by zvr::graphFormatTable()'
grep -q "$marker" "$readme" || { echo "update-readme-formats: no '$marker' line in $readme" >&2; exit 1; }
# The table runs from the marker line to the next blank line.
MARKER=$marker TABLE=$table awk '
  skipping && /^$/ { skipping = 0 }
  skipping { next }
  { print }
  index($0, ENVIRON["MARKER"]) { print ENVIRON["TABLE"]; skipping = 1 }
' "$readme" > "$readme.new"
mv "$readme.new" "$readme"
