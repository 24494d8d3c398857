#!/usr/bin/env bash
# A busy desk's day in one run: the real scan on a private X server with a tray
# host, the simulated reader polled at the shortest interval (500 ms), the
# identity database on PostgreSQL (DBConfirm=2, InputOnDBFail=0), cards placed
# and removed in turn, the database stopped for 20 of every 100 cards, and a
# deduction every 2 cards. It prints scan's resident memory, open descriptors
# and threads, the journal sizes and the slowest card at the start, after the
# first tenth, in the middle and at the end, then checks the run:
#   scripts/with-xvfb.sh scripts/with-postgres.sh bench/soak-figures.sh [CARDS=600]
# Goal: flat (memory within 2 MB of the first tenth's, the same descriptors and
# threads), every card typed or refused as the rules say, every debit stored
# once. Exit status 1 when a card or a debit broke the rules or scan ended.
#
# The cards cycle through holders of the test database: 2001 and 2006 are
# normal (typed while the database is up, refused while it is stopped), 2002
# is reported lost, 2003 expired and 2999 unknown (never typed). A card counts
# as typed when its serial (IDType=6, with Enter) reaches a key receiver that
# holds the focus, and as refused when scan reads it a second time: a card it
# did not type is read again at the next poll. Cards next to a stop or a start
# of the database may go either way. The slowest card is the longest time from
# a card placed to either.
#
# The typing pauses (12 ms a character) stay in: scan has no switch to skip
# them. The deductions are made by bench/soak/SoakDeduction.cpp, a second
# workstation beside scan with the deduction library, its own journal and its
# own simulated reader, against the same database: scan opens its deduction
# dialog only on a press reported by the charging-software monitor. The web
# service is not used (DBConfirm selects one lookup for the whole run).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cards=${1:-600}
: "${KAVINDO_TEST_PG_PORT:?run through scripts/with-postgres.sh}" "${DISPLAY:?run through scripts/with-xvfb.sh}"

sim=$root/build/bin/trelmo-sim
receiver_bin=$root/build/tests/platform/key-receiver
deduction_bin=$root/build/bench/soak/soak_deduction
for binary in "$root/build/bin/scan" "$sim" "$receiver_bin" "$deduction_bin"; do
  [[ -x $binary ]] || { echo "soak: $binary is not built" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A wait that forks nothing: a read on a FIFO no one writes to.
mkfifo "$work/nap"
exec {nap}<>"$work/nap"
nap() { read -r -t "$1" -u "$nap" _ || true; }
now_us() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }

export KAVINDO_SYSTEM_DIR=$work/system XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir "$KAVINDO_SYSTEM_DIR" "$work/scan" "$work/desk2" "$work/reader" "$work/reader2"

# The test database: both schemas, the seed holders.
db() {
  PGPASSWORD=$KAVINDO_TEST_PG_PASSWORD psql -q -tA -h 127.0.0.1 -p "$KAVINDO_TEST_PG_PORT" \
    -U "$KAVINDO_TEST_PG_USER" -d "$KAVINDO_TEST_PG_DATABASE" -v ON_ERROR_STOP=1 "$@"
}
for sql in schema.sql binary-columns.postgresql.sql seed.sql; do db -f "data/identity/$sql" >/dev/null; done

# Credentials as the settings dialog stores them: each byte XOR the default
# table, as upper-case hexadecimal, the whole text reversed.
scrambled() {
  /usr/bin/python3 -c 'import sys
t = bytes.fromhex("5A3C9671E24B")
print("".join("%02X" % (b ^ t[i % 6]) for i, b in enumerate(sys.argv[1].encode()))[::-1])' "$1"
}
cat >"$KAVINDO_SYSTEM_DIR/DozeVO.Ini" <<EOF
[AUTOINPUT]
MinMain=TRUE
AutoStartInput=1
IDType=6
AutoAddEnter=1
SHOW=true
TimeSpan=500
DBConfirm=2
InputOnDBFail=0
TermID=12
DBDriver=PostgreSQL Unicode
DBAttributes=Port=$KAVINDO_TEST_PG_PORT
DBServerName=127.0.0.1
Database=$KAVINDO_TEST_PG_DATABASE
DBUSER=$(scrambled "$KAVINDO_TEST_PG_USER")
DBPWD=$(scrambled "$KAVINDO_TEST_PG_PASSWORD")
EOF

trayer >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SYSTEM_TRAY_S0 2>/dev/null | grep -q window; do nap 0.05; done

: >>"$work/typed.txt"
# The application that has the focus and receives the identifiers.
"$receiver_bin" "$work/typed.txt" &
pids+=($!)
until [[ -e $work/typed.txt.ready ]]; do nap 0.05; done

KAVINDO_DATA_DIR=$work/scan TRELMO_SIM_DIR=$work/reader "$root/build/bin/scan" >"$work/scan.out" 2>&1 &
scan=$!
pids+=("$scan")
until xdotool search --onlyvisible --pid "$scan" >/dev/null 2>&1 &&
  grep -q '^RWD_Open 0' "$work/reader/calls.log" 2>/dev/null; do
  kill -0 "$scan" 2>/dev/null || { echo "soak: scan ended at start-up" >&2; cat "$work/scan.out" >&2; exit 1; }
  nap 0.05
done

# The second workstation's card: 50 000.00 in the account purse, 0.01 a deduction.
TRELMO_SIM_DIR=$work/reader2 "$sim" place --serial 00C0FFEE --customer 1001 --card 50001 \
  --cardtext 12340123456789ABCDEF --account 5000000 --account-count 4
coproc deduction {
  KAVINDO_DATA_DIR=$work/desk2 TRELMO_SIM_DIR=$work/reader2 exec "$deduction_bin" 2>"$work/deduction.err"
}
pids+=("$deduction_PID")
# Descriptors of its own, the coprocess's closed: its input ends when this one closes.
exec {to_deduction}>&"${deduction[1]}" {from_deduction}<&"${deduction[0]}"
eval "exec ${deduction[1]}>&- ${deduction[0]}<&-"
debits=0 debit_refusals=0 desk2_waiting=0 desk2_journal=0
deduct() {
  local answer waiting size
  echo deduct >&"$to_deduction"
  read -r -t 120 -u "$from_deduction" answer waiting size ||
    { echo "soak: the deduction gave no answer" >&2; cat "$work/deduction.err" >&2; exit 1; }
  if [[ $answer == debited ]]; then ((++debits)); else ((++debit_refusals)); fi
  desk2_waiting=$waiting desk2_journal=$size
}

# What arrives, read as it grows: the receiver's lines and the reader's calls.
exec {typed_fd}<"$work/typed.txt" {calls_fd}<"$work/reader/calls.log"
declare -A typed_count=()
typed_partial='' calls_partial='' reads=0
drain() {
  local line
  while IFS= read -r -u "$typed_fd" line; do
    line=${typed_partial}${line} typed_partial=''
    line=${line##*>} # an announcing shortcut before the identifier
    [[ -n $line ]] && typed_count[$line]=$((${typed_count[$line]:-0} + 1))
  done
  typed_partial+=$line
  while IFS= read -r -u "$calls_fd" line; do
    line=${calls_partial}${line} calls_partial=''
    [[ $line == ReadAllCustomerInfo* ]] && ((++reads))
  done
  calls_partial+=$line
}

journal_size() {
  local file
  file=$(compgen -G "$1/Deductions-*.journal" | head -n 1) || true
  [[ -n $file ]] && stat -c %s "$file" || echo 0
}
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$scan/status"; }
threads() { awk '/^Threads/ { print $2 }' "/proc/$scan/status"; }
descriptors() { find "/proc/$scan/fd" -mindepth 1 -maxdepth 1 | wc -l; }
slowest_us=0 slowest_serial=-
printf '%-12s %7s %10s %5s %8s %13s %13s %12s\n' point cards 'RSS (MB)' fds threads \
  'scan journal' 'desk2 journal' 'slowest card'
figures() {
  local slowest=-
  [[ $slowest_serial != - ]] && slowest="$((slowest_us / 1000)) ms"
  printf '%-12s %7d %10s %5d %8d %12dB %12dB %12s\n' "$1" "$2" "$(awk -v k="$(rss_kb)" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$(descriptors)" "$(threads)" "$(journal_size "$work/scan")" "$desk2_journal" "$slowest"
  slowest_us=0 slowest_serial=-
}
figures start 0

db_up=1 stops=0
typed_ok=0 refused_ok=0 either=0 broken=0 stuck=0
tenth=$(( cards / 10 > 0 ? cards / 10 : 1 )) middle=$(( cards / 2 > 0 ? cards / 2 : 1 ))
declare -A expected=()
for ((i = 1; i <= cards; i++)); do
  # The schedule: the database stops before card 60 of every hundred and starts before card 80.
  case $((i % 100)) in
  60) eval "$KAVINDO_TEST_PG_STOP"; db_up=0; ((++stops)) ;;
  80) eval "$KAVINDO_TEST_PG_START"; db_up=1 ;;
  esac
  case $((i % 10)) in
  7) customer=2002 card=60002 normal=0 ;;
  8) customer=2003 card=60003 normal=0 ;;
  9) customer=2999 card=69999 normal=0 ;;
  6) customer=2006 card=60006 normal=1 ;;
  *) customer=2001 card=60001 normal=1 ;;
  esac
  serial=$(printf '%08X' $((0x10000000 + i)))
  if ((!normal)); then
    expected[$serial]=refused
  elif (( (i % 100) >= 59 && (i % 100) <= 60 || (i % 100) >= 79 && (i % 100) <= 80 )); then
    expected[$serial]=either
  elif ((db_up)); then
    expected[$serial]=typed
  else
    expected[$serial]=refused
  fi

  drain
  reads_before=$reads
  TRELMO_SIM_DIR=$work/reader "$sim" place --serial "$serial" --customer "$customer" --card "$card" --name 测试
  placed=$(now_us)
  # Typed, or read a second time (not typed, so read again at the next poll).
  until drain; [[ -n ${typed_count[$serial]:-} ]] || ((reads - reads_before >= 2)); do
    if (( $(now_us) - placed > 120000000 )); then
      echo "soak: card $serial neither typed nor read again within 120 s" >&2
      ((++stuck))
      break
    fi
    kill -0 "$scan" 2>/dev/null || { echo "soak: scan ended at card $i" >&2; cat "$work/scan.out" >&2; exit 1; }
    nap 0.01
  done
  took=$(( $(now_us) - placed ))
  if ((took > slowest_us)); then slowest_us=$took slowest_serial=$serial; fi
  TRELMO_SIM_DIR=$work/reader "$sim" remove
  if ((i % 2 == 0)); then deduct; fi

  if ((i == tenth)); then
    figures 'first tenth' "$i"
    tenth_rss=$(rss_kb) tenth_fds=$(descriptors) tenth_threads=$(threads)
  fi
  if ((i == middle && middle != tenth)); then figures middle "$i"; fi
done
((db_up)) || { eval "$KAVINDO_TEST_PG_START"; db_up=1; }
drain
figures end "$cards"
end_rss=$(rss_kb) end_fds=$(descriptors) end_threads=$(threads)

# The deductions' last records, then what the database holds.
exec {to_deduction}>&-
read -r -t 120 -u "$from_deduction" _ desk2_debits desk2_waiting ||
  { echo "soak: the deduction did not finish" >&2; cat "$work/deduction.err" >&2; exit 1; }
rows=$(db -c 'SELECT COUNT(*) FROM Rec_Cust_Acc')
distinct=$(db -c 'SELECT COUNT(*) FROM (SELECT DISTINCT CardNo, CardASN, WalletType, OpCount, Opdt FROM Rec_Cust_Acc) keys')
account=$(TRELMO_SIM_DIR=$work/reader2 "$sim" show | sed -n 's/^account *[0-9.]* (\([0-9]*\) cents.*/\1/p')

for serial in "${!expected[@]}"; do
  count=${typed_count[$serial]:-0}
  case ${expected[$serial]}:$count in
  typed:1) ((++typed_ok)) ;;
  refused:0) ((++refused_ok)) ;;
  either:0 | either:1) ((++either)) ;;
  *) ((++broken)); echo "soak: card $serial (${expected[$serial]}) typed $count times" >&2 ;;
  esac
done
unknown=0
for serial in "${!typed_count[@]}"; do [[ -n ${expected[$serial]:-} ]] || ((++unknown)); done

echo "cards: $cards ($typed_ok typed and $refused_ok refused as the rules say, $either next to a" \
  "database stop or start, $broken against the rules, $stuck neither, $unknown unknown lines typed);" \
  "database stopped $stops times"
echo "debits: $debits ($debit_refusals refused), rows stored: $rows ($distinct distinct), records waiting at the end:" \
  "$desk2_waiting; account purse $account cents of 5000000"
flat=yes
(( end_rss - tenth_rss > 2048 || end_fds != tenth_fds || end_threads != tenth_threads )) && flat=no
echo "flat: $flat (memory $((end_rss - tenth_rss)) kB since the first tenth, descriptors $tenth_fds -> $end_fds," \
  "threads $tenth_threads -> $end_threads)"
kill -TERM "$scan"
wait "$scan" || true
(( broken == 0 && stuck == 0 && unknown == 0 && desk2_debits == debits && rows == debits && distinct == rows && desk2_waiting == 0 &&
   account == 5000000 - debits ))
