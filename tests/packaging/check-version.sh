#!/usr/bin/env bash
# The version has one source, the CMake project version; the packages'
# changelog and "scan --version" must agree with it.
#   check-version.sh SOURCE_DIR PROJECT_VERSION SCAN
set -euo pipefail
source_dir=$1 project_version=$2 scan=$3

# The first line of debian/changelog: "kavindo (VERSION) distribution; urgency=...".
changelog_version=$(sed -n '1s/^kavindo (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog")
status=0
if [[ $changelog_version != "$project_version" ]]; then
  echo "debian/changelog has version '$changelog_version', CMakeLists.txt has '$project_version'" >&2
  status=1
fi
printed=$("$scan" --version)
if [[ $printed != "scan $project_version" ]]; then
  echo "scan --version prints '$printed', expected 'scan $project_version'" >&2
  status=1
fi
exit $status
