#!/usr/bin/env bash
# Builds the SQLite identity database of the demo from data/identity:
#   scripts/build-identity-db.sh OUTPUT.db
# An existing file of that name is replaced.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
data=$here/data/identity
out=${1:?usage: build-identity-db.sh OUTPUT.db}

rm -f "$out.partial"
sqlite3 -bail "$out.partial" <"$data/schema.sql"
sqlite3 -bail "$out.partial" <"$data/binary-columns.sqlite.sql"
sqlite3 -bail "$out.partial" <"$data/seed.sql"
for photo in "$data"/photos/*.jpg; do
  outid=$(basename "$photo" .jpg)
  [[ $outid =~ ^[A-Za-z0-9_-]+$ ]] || { echo "build-identity-db: unusable photo name $photo" >&2; exit 1; }
  sqlite3 -bail "$out.partial" \
    "INSERT INTO BASE_CUSTOMERS_PHOTO (outid, photo) VALUES ('$outid', readfile('$photo'));
     UPDATE T_Customers SET Photo = readfile('$photo') WHERE outid = '$outid';"
done
mv -f "$out.partial" "$out"
