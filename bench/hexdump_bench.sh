#!/usr/bin/env bash
# Times `quintex-tool hexdump` against `xxd -p` and `od -An -tx1` on the same 1 GiB file of
# random bytes, every tool writing its text to a file in memory (/dev/shm). Our output is
# first checked against od's, rearranged into our line format. Prints hyperfine's medians,
# the ratios to our median and our rate in GB/s of dump text.
#   usage: bench/hexdump_bench.sh [path/to/quintex-tool]     (RUNS=5 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$(realpath "${1:-$here/build/bin/quintex-tool}")
runs=${RUNS:-5}
dir=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quintex-hexdump-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
src=$dir/src.bin out=$dir/out.txt

head -c 1073741824 /dev/urandom > "$src"

"$tool" hexdump "$src" "$out"
od -An -v -tx1 -w16 "$src" | sed -e 's/^ //' -e 's/$/ \r/' | tr a-f A-F | cmp - "$out"
dump_bytes=$(stat -c %s "$out")
echo "output verified against od: $dump_bytes bytes of dump text"
rm -f "$out"

# Each run writes a fresh file, as a user's first dump would.
hyperfine --warmup 1 --runs "$runs" --prepare "rm -f '$out'" --export-json "$dir/times.json" \
  -n "quintex-tool hexdump" "'$tool' hexdump '$src' '$out'" \
  -n "xxd -p" "xxd -p '$src' > '$out'" \
  -n "od -An -tx1" "od -An -tx1 '$src' > '$out'"

python3 - "$dir/times.json" "$dump_bytes" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
dump_bytes = int(sys.argv[2])
ours = statistics.median(results[0]["times"])
print("\n%-22s %10s %8s" % ("command", "median s", "ratio"))
for r in results:
    m = statistics.median(r["times"])
    print("%-22s %10.3f %8.2f" % (r["command"], m, m / ours))
print("quintex-tool hexdump: %.2f GB/s of dump text (median)" % (dump_bytes / ours / 1e9))
PY
