#!/usr/bin/env bash
# The set-up of the graphology and Cytoscape.js tests: installs the npm packages of
# package-lock.json into PREFIX (in the build folder, never the source tree) with `npm ci`.
# Exits 77 (the tests' skip code) when npm is missing or the registry cannot be reached, so that
# the tests say they were skipped instead of passing; any other failure fails.
#   install-packages.sh SOURCE_DIR PREFIX
set -uo pipefail
src=${1:?usage: install-packages.sh SOURCE_DIR PREFIX}
prefix=${2:?usage: install-packages.sh SOURCE_DIR PREFIX}
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  echo "node-interop: node or npm is not installed (scripts/install-deps.sh installs them); the graphology and Cytoscape.js tests are skipped"
  exit 77
fi
mkdir -p "$prefix"
if [ -d "$prefix/node_modules" ] && cmp -s "$src/package.json" "$prefix/package.json" &&
   cmp -s "$src/package-lock.json" "$prefix/package-lock.json"; then
  echo "node-interop: the packages of $src/package-lock.json are installed in $prefix"
  exit 0
fi
rm -rf "$prefix/node_modules"
cp "$src/package.json" "$src/package-lock.json" "$prefix/"
log="$prefix/npm-ci.log"
if npm ci --prefix "$prefix" --no-audit --no-fund --fetch-retries=1 --fetch-timeout=30000 >"$log" 2>&1; then
  echo "node-interop: installed $(ls "$prefix/node_modules" | wc -l) packages into $prefix"
  exit 0
fi
cat "$log"
rm -rf "$prefix/node_modules"
if grep -qiE 'ENOTFOUND|ECONNREFUSED|ECONNRESET|ETIMEDOUT|EAI_AGAIN|ENETUNREACH|EHOSTUNREACH|network|offline' "$log"; then
  echo "node-interop: the npm registry cannot be reached; the graphology and Cytoscape.js tests are skipped"
  exit 77
fi
echo "node-interop: npm ci failed (see above)" >&2
exit 1
