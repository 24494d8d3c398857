#!/usr/bin/env bash
# Runs a command against the test card centre web service (spyne, on a free
# loopback port): scripts/with-soap-service.sh COMMAND [ARGS...]
# The service's URL is in SORVANE_TEST_SERVICE_URL. The service is stopped
# whatever happens.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
service_pid=
cleanup() {
  if [[ -n "$service_pid" ]]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Debian's interpreter, where python3-spyne is installed.
/usr/bin/python3 "$here/tests/libs/sorvane/card_centre_service.py" "$work/port" 2>"$work/service.log" &
service_pid=$!
for _ in $(seq 300); do
  [[ -s "$work/port" ]] && break
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "the test SOAP service did not start:"; cat "$work/service.log"; exit 1
  fi
  sleep 0.1
done
[[ -s "$work/port" ]] || { echo "the test SOAP service did not start within 30 s"; cat "$work/service.log"; exit 1; }

export SORVANE_TEST_SERVICE_URL="http://127.0.0.1:$(cat "$work/port")/CardCentre.asmx"
status=0
"$@" || status=$?
if ((status != 0)); then
  echo "--- service log"; cat "$work/service.log"
fi
exit "$status"
