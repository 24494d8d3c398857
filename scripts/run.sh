#!/usr/bin/env bash
# The run command: installs what is needed, builds, and shows the program working
# on the demo settings in scripts/demo (copied to build/demo, so the original stays clean).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build -DKAVINDO_BUILD_TESTS=OFF

demo=build/demo
mkdir -p "$demo"
cp scripts/demo/DozeVO.Ini "$demo/DozeVO.Ini"
scripts/build-identity-db.sh "$demo/identity.db"
sed -i "s|^Database=.*|Database=$PWD/$demo/identity.db|" "$demo/DozeVO.Ini"
export KAVINDO_SYSTEM_DIR=$PWD/$demo

echo "== scan --check with the demo settings in $KAVINDO_SYSTEM_DIR"
build/src/shell/scan --check
