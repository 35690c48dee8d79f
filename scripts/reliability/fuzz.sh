#!/usr/bin/env bash
# Runs every fuzz target: first its corpus (seeded from the generated assets) replayed, then
# SECONDS_EACH seconds of fuzzing. All targets run side by side. Exit 1 when any found a crash,
# a hang (over 10 s on one input) or a leak; the input that did it is kept in OUT/<target>/.
#   fuzz.sh FUZZ_BUILD ASSET_DIR OUT SECONDS_EACH
set -uo pipefail
fuzz_build=$(realpath "$1") assets=$(realpath "$2") seconds=$4
mkdir -p "$3" && out=$(realpath "$3")
src="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

seed() {  # seed TARGET FILES...
  local dir="$out/$1/corpus"
  mkdir -p "$dir"
  shift
  for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$dir/" 2>/dev/null; done
  return 0
}
seed plist "$assets"/*.plist "$src"/tests/fixtures/render/*.plist
seed json "$assets"/*.json "$src"/tests/fixtures/game/*.json
seed png "$assets"/*.png "$src"/tests/fixtures/render/*.png
seed font "$assets"/*.ttf
seed input "$src"/tests/fixtures/input/*.txt
seed replay "$src"/tests/fixtures/replay/*.zrpl
seed submission "$src"/tests/fixtures/replay/*.json
[ -n "$(ls -A "$out/input/corpus" 2>/dev/null)" ] || printf '1 down 0 512 700\n60 up 0 512 700\n61 key down right\n90 key up right\n' > "$out/input/corpus/steer.txt"
# The settings store: a fresh store, one after a short game, and one with every type of value.
if [ ! -f "$out/settings/corpus/fresh.db" ]; then
  mkdir -p "$out/settings/corpus" "$out/settings/seed-data"
  "${GAME:-$src/build/zorvane}" --headless --frames 5 --dt 0.0166667 --data-dir "$out/settings/seed-data" \
      >/dev/null 2>&1 || true
  python3 - "$out/settings" <<'PY'
import sqlite3, sys, shutil, os
out = sys.argv[1]
src = os.path.join(out, "seed-data", "settings.db")
if os.path.exists(src):
    c = sqlite3.connect(src); c.execute("PRAGMA wal_checkpoint(TRUNCATE)"); c.close()
    shutil.copy(src, os.path.join(out, "corpus", "game.db"))
for name, journal in (("fresh.db", "WAL"), ("rollback.db", "DELETE")):
    p = os.path.join(out, "corpus", name)
    c = sqlite3.connect(p); c.execute("PRAGMA journal_mode=" + journal)
    c.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)")
    c.executemany("INSERT OR REPLACE INTO settings VALUES (?,?,?)",
                  [("TotalEarnedCoins", "integer", 123456), ("PreviousBest", "float", 1.5), ("Music", "string", "Music_On")])
    c.commit(); c.close()
PY
fi

pids=() names=()
for t in ${FUZZ_TARGETS:-plist json settings png font input submission replay}; do
  bin="$fuzz_build/fuzz/fuzz_$t"
  [ -x "$bin" ] || { echo "missing $bin"; exit 2; }
  mkdir -p "$out/$t/crashes"
  (
    cd "$out/$t/crashes" || exit 2
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=1048576 -print_final_stats=1 \
        -artifact_prefix="$out/$t/crashes/" "$out/$t/corpus" > "$out/$t/log.txt" 2>&1
  ) &
  pids+=($!) names+=("$t")
done
rc=0
printf '%-9s %10s %8s %8s %s\n' target runs crashes hangs result
for i in "${!pids[@]}"; do
  wait "${pids[$i]}"; code=$?
  t=${names[$i]} log="$out/$t/log.txt"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  crashes=$(ls "$out/$t/crashes" | grep -c -E '^(crash|leak|oom)-' || true)
  hangs=$(ls "$out/$t/crashes" | grep -c '^timeout-' || true)
  result=ok
  [ "$code" -ne 0 ] && { result="FAILED (exit $code, see $log)"; rc=1; }
  printf '%-9s %10s %8s %8s %s\n' "$t" "${runs:-0}" "$crashes" "$hangs" "$result"
done
exit $rc
