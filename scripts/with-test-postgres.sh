#!/usr/bin/env bash
# Runs a command with a PostgreSQL server of its own, for the tests of the
# price library: a fresh cluster in a scratch folder, run as an unprivileged
# user (the package's "postgres" when this runs as root), listening on
# 127.0.0.1 only, on a free port; stopped and removed when the command ends.
#
#   bash scripts/with-test-postgres.sh COMMAND [ARGS...]
#
# The command sees
#   TESSARO_TEST_POSTGRES         postgresql://tessaro@127.0.0.1:PORT/postgres,
#                                 a superuser without password (trust)
#   TESSARO_TEST_PGPASSWORD_USER  a role that must give a password
#   TESSARO_TEST_PGPASSFILE       a libpq password file that has it
# The tests create databases of their own on it and skip their PostgreSQL
# cases only when TESSARO_TEST_POSTGRES is not set. Exits with the
# command's status.
set -euo pipefail

if (($# == 0)); then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

bin=""
for dir in /usr/lib/postgresql/*/bin; do
    [[ -x "$dir/initdb" ]] && bin=$dir
done
if [[ -z "$bin" ]]; then
    echo "with-test-postgres.sh: no PostgreSQL server installed (Debian package postgresql)" >&2
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-pg.XXXXXX")
chmod 755 "$scratch"
data="$scratch/data"
run="$scratch/run"
mkdir -p "$run"

# The server never runs as root: as root, it runs as the package's user.
as_server=()
if [[ $(id -u) -eq 0 ]]; then
    if ! id postgres >/dev/null 2>&1; then
        echo "with-test-postgres.sh: running as root, but there is no user postgres" >&2
        exit 1
    fi
    chown postgres: "$run"
    install -d -o postgres -g "$(id -gn postgres)" -m 700 "$data"
    as_server=(runuser -u postgres --)
fi

stop_server() {
    if [[ -f "$data/postmaster.pid" ]]; then
        (cd "$scratch" && "${as_server[@]}" "$bin/pg_ctl" -D "$data" -m fast -w stop >/dev/null) || true
    fi
    rm -rf "$scratch"
}
trap stop_server EXIT

(cd "$scratch" && "${as_server[@]}" "$bin/initdb" -D "$data" -A trust -U tessaro -E UTF8 \
    --no-locale --no-sync >"$scratch/initdb.log") || {
    cat "$scratch/initdb.log" >&2
    exit 1
}

# The role with a password is asked for it on the TCP socket; every other
# connection is trusted. The first line that fits decides.
password_user=estimator
{
    echo "host all $password_user 127.0.0.1/32 scram-sha-256"
    cat "$data/pg_hba.conf"
} >"$scratch/pg_hba.conf"
"${as_server[@]}" cp "$scratch/pg_hba.conf" "$data/pg_hba.conf"

# A free port: another run on this machine may hold the one tried first.
port=""
for _ in $(seq 1 20); do
    candidate=$((20000 + RANDOM % 30000))
    if (cd "$scratch" && "${as_server[@]}" "$bin/pg_ctl" -D "$data" -l "$run/server.log" -w -t 60 \
        -o "-k $run -p $candidate -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
        start >/dev/null); then
        port=$candidate
        break
    fi
done
if [[ -z "$port" ]]; then
    echo "with-test-postgres.sh: the server did not start" >&2
    cat "$run/server.log" >&2 || true
    exit 1
fi

password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
echo "CREATE ROLE $password_user LOGIN PASSWORD :'password';" |
    "$bin/psql" -q -X -v ON_ERROR_STOP=1 -v password="$password" \
        -h 127.0.0.1 -p "$port" -U tessaro -d postgres >/dev/null
umask 077
echo "127.0.0.1:$port:*:$password_user:$password" >"$scratch/pgpass"

export TESSARO_TEST_POSTGRES="postgresql://tessaro@127.0.0.1:$port/postgres"
export TESSARO_TEST_PGPASSWORD_USER=$password_user
export TESSARO_TEST_PGPASSFILE="$scratch/pgpass"
umask 022
set +e
"$@"
status=$?
set -e
exit $status
