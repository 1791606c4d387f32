# Starts and stops the services the tests need. Sourced by scripts/test.sh.
# PostgreSQL runs as a private cluster on a loopback port of its own; the tests
# find it through VOR_TEST_PG_* variables and reach it through the ODBC driver.

start_test_services() {
  local pgbin
  pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  export VOR_TEST_PG_DIR
  VOR_TEST_PG_DIR=$(mktemp -d /tmp/vorlane-pg.XXXXXX)
  chown postgres:postgres "$VOR_TEST_PG_DIR"
  export VOR_TEST_PG_PORT=${VOR_TEST_PG_PORT:-55432}
  export VOR_TEST_PG_HOST=127.0.0.1
  export VOR_TEST_PG_USER=vortest
  export VOR_TEST_PG_PASSWORD=vortest-pw
  export VOR_TEST_PG_DB=vortest
  runuser -u postgres -- "$pgbin/initdb" -D "$VOR_TEST_PG_DIR/data" --auth-local=trust --auth-host=scram-sha-256 -U postgres >/dev/null
  runuser -u postgres -- "$pgbin/pg_ctl" -D "$VOR_TEST_PG_DIR/data" -l "$VOR_TEST_PG_DIR/log" -w \
    -o "-p $VOR_TEST_PG_PORT -k $VOR_TEST_PG_DIR -c listen_addresses=127.0.0.1" start >/dev/null
  local psql=(runuser -u postgres -- psql -h "$VOR_TEST_PG_DIR" -p "$VOR_TEST_PG_PORT" -U postgres -q -v ON_ERROR_STOP=1)
  "${psql[@]}" -c "CREATE ROLE $VOR_TEST_PG_USER LOGIN PASSWORD '$VOR_TEST_PG_PASSWORD'" >/dev/null
  "${psql[@]}" -c "CREATE DATABASE $VOR_TEST_PG_DB OWNER $VOR_TEST_PG_USER" >/dev/null
}

stop_test_services() {
  if [ -n "${VOR_TEST_PG_DIR:-}" ] && [ -d "$VOR_TEST_PG_DIR/data" ]; then
    local pgbin
    pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    runuser -u postgres -- "$pgbin/pg_ctl" -D "$VOR_TEST_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$VOR_TEST_PG_DIR"
  fi
}
