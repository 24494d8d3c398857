# Sourced by the with-*.sh scripts that run servers around a command: a
# throwaway folder $work, and the processes whose ids the script puts in $pids,
# stopped in the order listed and the folder removed when the script ends,
# however it ends.
work=$(mktemp -d)
pids=()
stop_background_jobs() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_background_jobs EXIT INT TERM
