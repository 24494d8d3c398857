#!/usr/bin/env bash
# Builds the libFuzzer target of the response parser with clang and runs it:
#   scripts/fuzz-response-parser.sh BUILD_FOLDER [SECONDS]
# The test command runs it briefly; for a longer run by hand, e.g.
#   scripts/fuzz-response-parser.sh build/fuzz 600
# The corpus stays in BUILD_FOLDER/corpus between runs; a crash leaves its
# input in BUILD_FOLDER as crash-*.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$1
seconds=${2:-20}
mkdir -p "$out/corpus"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I "$here/src/libs" \
  "$here/tests/libs/sorvane/FuzzResponseParser.cpp" \
  "$here/src/libs/sorvane/SoapResponseParser.cpp" \
  "$here/src/libs/sorvane/SoapRecords.cpp" \
  "$here/src/libs/sorvane/ValueText.cpp" \
  -lexpat -o "$out/fuzz-response-parser"

# Seeds: the shapes of real answers, led by the piece-size byte.
env='<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soap:Body>'
end='</soap:Body></soap:Envelope>'
seed() { printf '%s' "$2" > "$out/corpus/seed-$1"; }
seed photo "A${env}<GetCustPhotonByOutIDNewResponse xmlns=\"http://tempuri.org/\"><GetCustPhotonByOutIDNewResult><OUTID>A&amp;&#x4E2D;</OUTID><PHOTOID>1.5</PHOTOID><PHOTO>TWFu+/8=</PHOTO></GetCustPhotonByOutIDNewResult></GetCustPhotonByOutIDNewResponse>${end}"
seed status "${env}<GetCustPhotonByOutIDNewResponse xmlns=\"http://tempuri.org/\"><GetCustStatusNewResult>4294967301</GetCustStatusNewResult><GetDeptNameByOutIDNewResult xsi:nil=\"true\"/></GetCustPhotonByOutIDNewResponse>${end}"
seed info "#${env}<GetCustPhotonByOutIDNewResponse xmlns=\"http://tempuri.org/\"><cusInfo_info><OUTID>1</OUTID><BARCODE>B</BARCODE><BUILDNO>-3</BUILDNO><BIRTHDAY>2008-08-08T20:00:00</BIRTHDAY></cusInfo_info></GetCustPhotonByOutIDNewResponse>${end}"
seed fault "${env}<soap:Fault><faultcode>soap:Server</faultcode><faultstring>x</faultstring></soap:Fault>${end}"

cd "$out"
./fuzz-response-parser -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 corpus 2>fuzz.log || {
  tail -60 fuzz.log
  exit 1
}
tail -12 fuzz.log
