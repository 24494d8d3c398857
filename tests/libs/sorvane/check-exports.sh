#!/usr/bin/env bash
# The library shows exactly its six exports and nothing else: every other
# symbol is hidden, so that a caller cannot come to depend on it.
set -euo pipefail
library=$1
expected="xCustStatusFunc
xGetByDeptCode
xGetCustPhoto
xGetDealState
xGetDeptName
xGetOtherCustInfo"
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
if [[ "$actual" != "$expected" ]]; then
  echo "visible symbols of $library differ from the six exports:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "only the six exports are visible in $library"
