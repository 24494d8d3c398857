#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL server on loopback, then stops the
# server and removes its files whatever happens:
#   scripts/with-postgres.sh COMMAND [ARGS...]
# The command finds the server through these variables:
#   KAVINDO_TEST_PG_PORT      port on 127.0.0.1
#   KAVINDO_TEST_PG_USER      a role that logs in with a password (scram-sha-256)
#   KAVINDO_TEST_PG_PASSWORD  its password, chosen to need quoting in an ODBC string
#   KAVINDO_TEST_PG_DATABASE  a database owned by that role
#   KAVINDO_TEST_PG_STOP      a shell command that stops the server (for tests of a lost server)
#   KAVINDO_TEST_PG_START     a shell command that starts it again on the same port
set -euo pipefail

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [[ -z $pgbin ]]; then
  echo "with-postgres: PostgreSQL is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/kavindo-pg-XXXXXX)
chmod 755 "$work"
# initdb refuses to run as root: the server then runs as the postgres account.
as_owner=()
if [[ $(id -u) == 0 ]]; then
  as_owner=(runuser -u postgres --)
  chown postgres "$work"
fi

stop_server() {
  "${as_owner[@]}" "$pgbin/pg_ctl" -D "$work/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

echo "postgres" >"$work/superuser.pw"
chmod 644 "$work/superuser.pw"
"${as_owner[@]}" "$pgbin/initdb" -D "$work/data" -U postgres -A scram-sha-256 \
  --pwfile="$work/superuser.pw" --no-sync -E UTF8 --locale=C.UTF-8 >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_cmd() {
  printf '%q ' "${as_owner[@]}" "$pgbin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $1 -k $work -c fsync=off" start
}

started=
for _ in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 40000))
  port_in_use "$port" && continue
  if eval "$(start_cmd "$port")" >/dev/null 2>&1; then
    started=1
    break
  fi
done
if [[ -z $started ]]; then
  echo "with-postgres: the server did not start" >&2
  cat "$work/server.log" >&2 || true
  exit 1
fi

export KAVINDO_TEST_PG_PORT=$port
export KAVINDO_TEST_PG_USER=kavindo
export KAVINDO_TEST_PG_PASSWORD='pa;ss}w{o=rd'
export KAVINDO_TEST_PG_DATABASE=identity
export KAVINDO_TEST_PG_STOP
KAVINDO_TEST_PG_STOP="$(printf '%q ' "${as_owner[@]}" "$pgbin/pg_ctl" -D "$work/data" -m fast -w stop) >/dev/null 2>&1"
export KAVINDO_TEST_PG_START
KAVINDO_TEST_PG_START="$(start_cmd "$port") >/dev/null 2>&1"

PGPASSWORD=postgres "$pgbin/psql" -q -h 127.0.0.1 -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
  -c "CREATE ROLE kavindo LOGIN PASSWORD 'pa;ss}w{o=rd'" \
  -c "CREATE DATABASE identity OWNER kavindo" >/dev/null

"$@"
