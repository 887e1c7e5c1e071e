#!/usr/bin/env bash
# Loads and explores a large graph in a database, by hand (not in CI): starts the throw-away
# two-shard cluster (scripts/db-test-cluster.sh), writes a preferential-attachment graph of EDGES
# edges (default 100,000,000; two edges per new node) to CSV files as it is made (bench_db
# --write-graph), loads it with `zavora convert` into the coordinator sharded over both shards,
# then measures the fetches of an ordinary node and of the node whose degree is nearest 5,000:
# distance 1 (what the viewer shows first) and distance 2 (a wheel turn), through the viewer's
# kept session (bench_db --explore), and one `zavora neighborhood` run each (a new process and
# session). Prints the figures; stops the servers and removes the files at the end.
#   scripts/db-100m.sh [BUILD_DIR] [EDGES]
# SCRATCH=DIR puts the servers and the files (about 60 bytes of disk per edge, twice that while
# loading) there instead of a new folder in /tmp.
# `zavora convert` streams a plain edge list into the database (the file read twice, in pieces):
# it keeps only a map of the node names, about 55 bytes a node, so the edges file is loaded
# without its node table (a node without edges, if any, is not there). The script refuses to
# start when the machine has less memory available than 64 bytes per edge, and stops the load if
# the machine's available memory falls under 1 GiB meanwhile (other programs grew), rather than
# leave the system to end one of them.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
edges=${2:-100000000}
zavora="$build/bin/zavora"
bench="$build/bin/bench_db"
[ -x "$zavora" ] && [ -x "$bench" ] || { echo "build first: make build" >&2; exit 1; }
[[ "$edges" =~ ^[0-9]+$ ]] || { echo "EDGES is a whole number, not '$edges'" >&2; exit 2; }

available_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
needed_kb=$(( edges * 64 / 1024 ))
if [ "$available_kb" -lt "$needed_kb" ]; then
  echo "loading $edges edges takes about $(( needed_kb / 1048576 )) GiB of memory in zavora convert;" \
       "$(( available_kb / 1048576 )) GiB are available: give a smaller EDGES" >&2
  exit 1
fi

scratch=${SCRATCH:-$(mktemp -d /tmp/zavora-db-large-XXXXXX)}
mkdir -p "$scratch"
chmod 711 "$scratch"
cleanup() {
  scripts/db-test-cluster.sh stop "$scratch/servers" || true
  rm -rf "$scratch/servers" "$scratch/edges.csv" "$scratch/nodes.csv" "$scratch/graph.txt"
  [ -n "${SCRATCH:-}" ] || rmdir "$scratch" 2>/dev/null || true
}
trap cleanup EXIT
seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.3f", b - a }'; }

echo "== starting the cluster (a coordinator and two shards) in $scratch/servers"
scripts/db-test-cluster.sh start "$scratch/servers" $$ >/dev/null
read -r -a ports < "$scratch/servers/ports"
declare -A port
for entry in "${ports[@]}"; do port[${entry%%=*}]=${entry#*=}; done
at() { echo "postgresql://zavora_admin@127.0.0.1:${port[$1]}/graphs${2:+?graph=$2}"; }

echo "== writing a preferential-attachment graph of $edges edges"
t=$(seconds)
"$bench" --write-graph "$scratch" --edges "$edges" > "$scratch/graph.txt"
echo "   $(cat "$scratch/graph.txt") in $(elapsed "$t") s; $(du -sh "$scratch/edges.csv" | cut -f1) of edges"
graph=$(cat "$scratch/graph.txt")
field() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$graph"; }
hub=$(field hub)
ordinary=$(field ordinary)

echo "== loading it into two shards with zavora convert"
t=$(seconds)
memory=()
[ -x /usr/bin/time ] && memory=(/usr/bin/time -f "   peak memory of zavora convert: %M KiB")
"${memory[@]}" "$zavora" convert "$scratch/edges.csv" "$(at coordinator pa)" \
  --shard "shard1=$(at shard1)" --shard "shard2=$(at shard2)" 2> >(grep -v '^zavora convert: ' >&2) &
loader=$!
while kill -0 "$loader" 2>/dev/null; do
  if [ "$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)" -lt 1048576 ]; then
    echo "the machine is running out of memory: loading stopped after $(elapsed "$t") s" >&2
    pkill -TERM -P "$loader" 2>/dev/null || true
    kill -TERM "$loader" 2>/dev/null || true
  fi
  sleep 1
done
wait "$loader"
load=$(elapsed "$t")
rm -f "$scratch/edges.csv" "$scratch/nodes.csv"
for s in coordinator shard1 shard2; do
  psql -X -q -h 127.0.0.1 -p "${port[$s]}" -U zavora_admin graphs -c ANALYZE
done
echo "   loaded in $load s"

echo "== fetching through the viewer's kept session (bench_db --explore)"
"$bench" --explore "$(at coordinator)" --graph pa --ordinary "$ordinary" --hub "$hub" --rounds 21

echo "== one zavora neighborhood run each (a new process and session, distance 1)"
for centre in "${ordinary%%,*}" "$hub"; do
  t=$(seconds)
  "$zavora" neighborhood "$(at coordinator pa)" --center "$centre" --distance 1 >/dev/null
  echo "   $centre: $(elapsed "$t") s"
done
echo "== loading $edges edges into two shards took $load s"
