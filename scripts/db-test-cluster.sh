#!/usr/bin/env bash
# Starts or stops the throw-away database servers of the tests and the demo, all in DIR:
#   one single server, and a coordinator whose foreign servers "shard1" and "shard2" are two more
#   servers (postgres_fdw), each listening on 127.0.0.1 only and on a socket in DIR/sock.
#
#   scripts/db-test-cluster.sh start DIR   # writes DIR/ports: "single=P coordinator=P shard1=P shard2=P"
#   scripts/db-test-cluster.sh stop DIR    # stops whatever of them runs; DIR is left for the caller
#   scripts/db-test-cluster.sh start DIR PID  # the same, and the servers stop by themselves once
#                                             # process PID has gone (a test run that crashed)
#
# As root the servers run as the "postgres" system user (initdb refuses root), DIR then belongs to
# it. Every server has a database "graphs", a superuser "zavora_admin" (trusted on loopback) and a
# role "zavora_locked" whose login needs a password (for the refused-login tests); its password is
# made up at start and written to DIR/locked-password, readable by the caller only.
# Exit codes: 0 done, 3 the server programs are missing, 1 anything else.
set -euo pipefail

action=${1:-}
dir=${2:-}
owner=${3:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 1
fi

bindir=""
for candidate in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then
    bindir=$candidate
    break
  fi
done
if [ -z "$bindir" ]; then
  echo "database server programs (initdb, pg_ctl) are missing: install postgresql-15 (scripts/install-deps.sh)" >&2
  exit 3
fi

servers=(single coordinator shard1 shard2)

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    "$(command -v runuser || echo /usr/sbin/runuser)" -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_all() {
  for s in "${servers[@]}"; do
    if [ -f "$dir/$s/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$dir/$s" -m immediate -w stop >/dev/null 2>&1 || true
    fi
  done
}

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

if [ "$action" = stop ]; then
  cd /
  stop_all
  exit 0
fi
[ "$action" = start ] || { echo "usage: $0 start|stop DIR" >&2; exit 1; }

mkdir -p "$dir"
chmod 700 "$dir"
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || { echo "the postgres system user is missing (install postgresql-15)" >&2; exit 3; }
  chown postgres: "$dir"
fi
trap 'stop_all' ERR
# The servers' user may not reach the caller's folder.
cd "$dir"

password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
as_owner mkdir -p "$dir/sock"
as_owner "$bindir/initdb" -D "$dir/template" -U zavora_admin --auth=trust -E UTF8 --locale=C.UTF-8 \
  >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
as_owner sh -c "cat > '$dir/template/pg_hba.conf'" <<'EOF'
local all all                      trust
host  all zavora_locked 127.0.0.1/32 scram-sha-256
host  all all           127.0.0.1/32 trust
EOF

port=$(( 20000 + RANDOM % 20000 ))
ports=""
for s in "${servers[@]}"; do
  as_owner cp -a "$dir/template" "$dir/$s"
  started=0
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$(( port + 1 + RANDOM % 50 ))
    port_free "$port" || continue
    if as_owner "$bindir/pg_ctl" -D "$dir/$s" -l "$dir/$s.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $dir/sock -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=40 -c shared_buffers=32MB" \
         start >/dev/null 2>&1; then
      started=1
      break
    fi
  done
  if [ $started -ne 1 ]; then
    cat "$dir/$s.log" >&2 || true
    echo "could not start the $s server" >&2
    exit 1
  fi
  ports="$ports $s=$port"
  psql_cmd=("$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U zavora_admin)
  "${psql_cmd[@]}" -d postgres -c "CREATE DATABASE graphs" >/dev/null
  "${psql_cmd[@]}" -d graphs >/dev/null <<EOF
CREATE ROLE zavora_locked LOGIN PASSWORD '$password';
EOF
  declare "port_$s=$port"
done

# The coordinator reaches the shards through postgres_fdw; inserts go in batches.
"$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port_coordinator" -U zavora_admin -d graphs >/dev/null <<EOF
CREATE EXTENSION postgres_fdw;
CREATE SERVER shard1 FOREIGN DATA WRAPPER postgres_fdw
  OPTIONS (host '127.0.0.1', port '$port_shard1', dbname 'graphs', batch_size '1000', fetch_size '10000');
CREATE SERVER shard2 FOREIGN DATA WRAPPER postgres_fdw
  OPTIONS (host '127.0.0.1', port '$port_shard2', dbname 'graphs', batch_size '1000', fetch_size '10000');
CREATE USER MAPPING FOR zavora_admin SERVER shard1 OPTIONS (user 'zavora_admin');
CREATE USER MAPPING FOR zavora_admin SERVER shard2 OPTIONS (user 'zavora_admin');
EOF

( umask 077; printf '%s\n' "$password" > "$dir/locked-password.tmp" )
mv "$dir/locked-password.tmp" "$dir/locked-password"
echo "${ports# }" > "$dir/ports.tmp"
mv "$dir/ports.tmp" "$dir/ports"
trap - ERR
if [ -n "$owner" ]; then
  # A watcher that outlives a crashed owner: its output goes nowhere, so that it holds no pipe open.
  setsid bash -c 'while kill -0 "$1" 2>/dev/null && [ -d "$2" ]; do sleep 1; done; exec "$3" stop "$2"' \
    watcher "$owner" "$dir" "$(readlink -f "$0")" </dev/null >/dev/null 2>&1 &
fi
cat "$dir/ports"
