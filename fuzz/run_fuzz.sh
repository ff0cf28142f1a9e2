#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on its kept corpus.
# Usage: fuzz/run_fuzz.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
# New inputs go to BUILD_DIR/fuzz-work/<target>; a finding is written to
# BUILD_DIR/fuzz-findings/<target>/ and makes the script fail. Copy it to
# fuzz/regressions/<target>/ once it is fixed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="${2:-45}"
shift $(( $# >= 2 ? 2 : $# ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target the build made, so a new one cannot be left out here.
  for program in "$build"/fuzz_*; do
    [ -x "$program" ] && targets+=("${program##*/fuzz_}")
  done
  [ ${#targets[@]} -gt 0 ] || { echo "no fuzz_* programs in $build" >&2; exit 1; }
fi

declare -A dict=([options]=options [control_file]=options [labels]=options [whole_run]=options
                 [def_file]=def_file [column_ranges]=column_ranges [picture_format]=picture_format)
declare -A maxlen=([dbase]=16384)

failed=()
for t in "${targets[@]}"; do
  work="$build/fuzz-work/$t"
  findings="$build/fuzz-findings/$t"
  mkdir -p "$work" "$findings"
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048
        -max_len="${maxlen[$t]:-4096}" -artifact_prefix="$findings/" -print_final_stats=1)
  [ -n "${dict[$t]:-}" ] && args+=(-dict="$here/dict/${dict[$t]}.dict")
  log="$build/fuzz-work/$t.log"
  start=$(date +%s)
  # The targets' private directories go here, so none outlives the run.
  scratch="$build/fuzz-tmp"
  rm -rf "$scratch" && mkdir -p "$scratch"
  if TMPDIR="$scratch" "$build/fuzz_$t" "${args[@]}" "$work" "$here/corpus/$t" "$here/regressions/$t" >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed+=("$t")
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  echo "fuzz $t: $status (${runs:-?} runs, $cov, $(( $(date +%s) - start )) s)"
  rm -rf "$scratch"
  if [ "$status" = FAILED ]; then
    grep -E 'ERROR|SUMMARY|check failed|runtime error|Test unit written' "$log" | head -20
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (see $build/fuzz-findings)"
  exit 1
fi
