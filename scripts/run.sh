#!/usr/bin/env bash
# The run command: installs what is needed, builds, and runs the demo
# (scripts/demo.sh): scan on the demo settings and identity database, cards
# placed on the simulated reader, identifiers typed into a receiving window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build

demo_settings=build/demo-check
mkdir -p "$demo_settings"
cp scripts/demo/DozeVO.Ini "$demo_settings/DozeVO.Ini"
scripts/build-identity-db.sh "$demo_settings/identity.db" >/dev/null
sed -i "s|^Database=.*|Database=$PWD/$demo_settings/identity.db|" "$demo_settings/DozeVO.Ini"
echo "== scan --check with the demo settings"
KAVINDO_SYSTEM_DIR=$PWD/$demo_settings build/bin/scan --check

scripts/demo.sh
