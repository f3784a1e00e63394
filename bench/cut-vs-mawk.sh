#!/usr/bin/env bash
# Times lornet-cut end to end on a generated log of 1,000,000 records against
# `cat FILE > /dev/null` and against mawk doing the same cut (3 header lines,
# records of 3 lines joined and cut at the nine default start positions, every
# field trimmed, the last line never read), all in one run. Prints the best of
# RUNS runs of each, the ratios, and lornet-cut's peak resident memory.
# lornet-cut uses as many threads as it may run on: `taskset -c 0,1
# bench/cut-vs-mawk.sh` measures it on two cores.
#
# Usage: bench/cut-vs-mawk.sh [BUILD_DIR]   (default: build/release)
# Environment: RECORDS (default 1000000), RUNS (default 3).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
records=${RECORDS:-1000000}
runs=${RUNS:-3}
cut=$build/cli/lornet-cut
loggen=$build/tools/lornet-loggen

for program in "$cut" "$loggen"; do
  if [ ! -x "$program" ]; then
    echo "Missing $program: build the targets lornet-cut and lornet-loggen first." >&2
    exit 1
  fi
done
command -v mawk >/dev/null || { echo "mawk is not installed." >&2; exit 1; }
time_program=/usr/bin/time
[ -x "$time_program" ] || time_program=""

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/firewall.log

cat >"$work/cut.awk" <<'AWK'
# The same cut as lornet-cut with the default settings, written as TSV.
function trim(s) {
    sub(/^[\001- ]+/, "", s)
    sub(/[\001- ]+$/, "", s)
    return s
}
function emit(r) {
    if (r == "") return
    print trim(substr(r, 1, 5)), trim(substr(r, 5, 12)), trim(substr(r, 17, 9)), trim(substr(r, 26, 23)),
          trim(substr(r, 49, 27)), trim(substr(r, 76, 20)), trim(substr(r, 96, 23)), trim(substr(r, 119, 53)),
          trim(substr(r, 172))
}
BEGIN {
    RS = "\r?\n"; OFS = "\t"; skip = 3; lines = 3; n = 0
    print "No.", "Date", "Time", "Source", "Destination", "Priority", "Category", "Note", "Message"
}
NR > skip {
    if (n == 0) rec = $0; else rec = rec $0
    if (++n == lines) { emit(rec); n = 0 }
}
# A record of which only the first line exists starts on the last line: never read.
END { if (n >= 2) emit(rec) }
AWK

echo "Generating $records records..."
"$loggen" "$records" "$log"
size=$(stat -c %s "$log")

# Same rows from both, checked once outside the timing.
"$cut" --format tsv "$log" >"$work/cut.tsv"
LC_ALL=C mawk -f "$work/cut.awk" "$log" >"$work/mawk.tsv"
if cmp -s "$work/cut.tsv" "$work/mawk.tsv"; then same=yes; else same=NO; fi
rm -f "$work/cut.tsv" "$work/mawk.tsv"
cat "$log" >/dev/null # into the page cache

now() { date +%s%N; }
# Best wall time in seconds of `runs` runs of the command.
best_of() {
  local best="" start end elapsed
  for ((i = 0; i < runs; i++)); do
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    elapsed=$((end - start))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }'
}
run_cat() { cat "$log"; }
run_cut() { "$cut" --format tsv "$log"; }
run_mawk() { LC_ALL=C mawk -f "$work/cut.awk" "$log"; }

load=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo unknown)
cores=$(nproc 2>/dev/null || echo unknown)
cat_time=$(best_of run_cat)
cut_time=$(best_of run_cut)
mawk_time=$(best_of run_mawk)

rss="unknown (install the package 'time')"
cpu="unknown"
if [ -n "$time_program" ]; then
  "$time_program" -f '%M %U %S' -o "$work/usage" "$cut" --format tsv "$log" >/dev/null
  rss=$(awk '{ printf "%.1f MB", $1 / 1024 }' "$work/usage")
  cpu=$(awk '{ printf "%.2f s", $2 + $3 }' "$work/usage")
fi

awk -v size="$size" -v records="$records" -v runs="$runs" -v t_cat="$cat_time" -v t_cut="$cut_time" \
    -v t_mawk="$mawk_time" -v rss="$rss" -v cpu="$cpu" -v same="$same" -v load="$load" -v cores="$cores" 'BEGIN {
  printf "input:       %d records, %.1f MB; best of %d runs; output to /dev/null\n", records, size / 1e6, runs
  printf "cores: %s; load average before timing: %s (figures are wall times: other work on the machine slows them)\n", cores, load
  printf "cat:         %7.3f s\n", t_cat
  printf "lornet-cut:  %7.3f s   (--format tsv; peak RSS %s, CPU time %s over all its threads)\n", t_cut, rss, cpu
  printf "mawk:        %7.3f s   (LC_ALL=C, same cut; same output: %s)\n", t_mawk, same
  speedup = t_mawk / t_cut
  slowdown = t_cut / t_cat
  printf "mawk / lornet-cut: %5.1fx   (target: at least 6x)  %s\n", speedup, (speedup >= 6 ? "met" : "MISSED")
  printf "lornet-cut / cat:  %5.1fx   (target: at most 6x)  %s\n", slowdown, (slowdown <= 6 ? "met" : "MISSED")
}'
