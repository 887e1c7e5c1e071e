#!/usr/bin/env bash
# Explores a graph kept in a database, as `make db-demo` shows it: starts throw-away servers (one
# server, and a coordinator with two shards: scripts/db-test-cluster.sh) in a scratch folder,
# loads the bundled sample graph into both, prints a neighbourhood from each beside the file's,
# writes the graph back out of the sharded copy, and stops the servers.
#   scripts/db-demo.sh [BUILD_DIR] [GRAPH_FILE CENTRE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
file=${2:-examples/sample.dot}
centre=${3:-proxy}
zavora="$build/bin/zavora"
[ -x "$zavora" ] || { echo "build first: make build" >&2; exit 1; }

scratch=$(mktemp -d /tmp/zavora-db-demo-XXXXXX)
chmod 711 "$scratch"
cleanup() {
  scripts/db-test-cluster.sh stop "$scratch/servers" || true
  rm -rf "$scratch"
}
trap cleanup EXIT
scripts/db-test-cluster.sh start "$scratch/servers" >/dev/null
read -r -a ports < "$scratch/servers/ports"
declare -A port
for entry in "${ports[@]}"; do port[${entry%%=*}]=${entry#*=}; done
at() { echo "postgresql://zavora_admin@127.0.0.1:${port[$1]}/graphs${2:+?graph=$2}"; }

echo "== loading $file into one server and into two shards"
"$zavora" convert "$file" "$(at single demo)"
"$zavora" convert "$file" "$(at coordinator demo)" --shard "shard1=$(at shard1)" --shard "shard2=$(at shard2)"
for source in "$file" "$(at single demo)" "$(at coordinator demo)"; do
  echo "== zavora neighborhood $source --center $centre --distance 2 --direction out"
  "$zavora" neighborhood "$source" --center "$centre" --distance 2 --direction out
done
echo "== written back from the shards: $scratch/back.graphml"
"$zavora" convert "$(at coordinator demo)" "$scratch/back.graphml"
head -c 400 "$scratch/back.graphml"; echo
