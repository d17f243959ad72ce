#!/usr/bin/env bash
# Sourced: starts a throw-away PostgreSQL cluster on a loopback port in a temporary folder, exports
# SLUMRIDE_TEST_PG for the server's tests, and stops and removes it when the calling process ends (also
# after that process exec's another program). Fails when the cluster cannot start.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ]; then
  echo "pg-test-cluster: no PostgreSQL server installed (scripts/setup.sh installs it)" >&2
  return 1 2>/dev/null || exit 1
fi
pg_dir=$(mktemp -d /tmp/slumride-pg-XXXXXX)
as_pg=()
if [ "$(id -u)" -eq 0 ]; then  # the server refuses to run as root
  chown postgres: "$pg_dir"
  as_pg=(runuser -u postgres --)
fi
"${as_pg[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U slumride_ci --auth=trust -E UTF8 --locale=C.UTF-8 >"$pg_dir/initdb.log" 2>&1 || {
  cat "$pg_dir/initdb.log" >&2
  echo "pg-test-cluster: initdb failed" >&2
  return 1 2>/dev/null || exit 1
}
pg_started=
for attempt in 1 2 3 4 5; do
  pg_port=$((20000 + RANDOM % 20000))
  if "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 30 \
      -o "-p $pg_port -k $pg_dir -c listen_addresses=127.0.0.1 -c max_connections=300 -c fsync=on" start >/dev/null; then
    pg_started=1
    break
  fi
done
if [ -z "$pg_started" ]; then
  cat "$pg_dir/server.log" >&2
  echo "pg-test-cluster: the cluster did not start" >&2
  return 1 2>/dev/null || exit 1
fi
export SLUMRIDE_TEST_PG="postgresql://slumride_ci@127.0.0.1:$pg_port"
echo "pg-test-cluster: $SLUMRIDE_TEST_PG"
# Stop it when the process that sourced this ends; exec keeps the process id.
(
  trap '' HUP INT
  while kill -0 $$ 2>/dev/null; do sleep 2; done
  "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$pg_dir"
) </dev/null >/dev/null 2>&1 &
disown
