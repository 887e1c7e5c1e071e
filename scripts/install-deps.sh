#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the viewer need.
# As root it installs what is missing; otherwise it prints the exact command to run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev
  libgl1-mesa-dri libgl-dev libglu1-mesa-dev
  libgraphviz-dev graphviz graphviz-doc
  libigraph-dev libabsl-dev zlib1g-dev libxml2-dev
  python3 python3-networkx python3-igraph
  nodejs npm
  clang libfuzzer-14-dev libclang-rt-14-dev
  dpkg-dev abigail-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  postgresql-15 postgresql-contrib libpq-dev
)

missing=()
for p in "${packages[@]}"; do
  # Some builds of nodejs bring their own npm (and conflict with Debian's).
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
