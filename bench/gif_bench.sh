#!/usr/bin/env bash
# Times `quintex-tool gif` (read, decode and compose every frame, CRC-32 of each screen)
# against `ffmpeg -i X.gif -f null -` and `convert X.gif -coalesce null:` on 100 frames of
# 640 × 480 noise made by ImageMagick (the worst case for LZW). Our frames' CRCs are checked
# against convert -coalesce first. Prints hyperfine's medians and the ratios to our median.
#   usage: bench/gif_bench.sh [path/to/quintex-tool] [existing.gif]   (RUNS=5 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$(realpath "${1:-$here/build/bin/quintex-tool}")
runs=${RUNS:-5}
dir=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quintex-gif-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
gif=${2:-$dir/noise.gif}

if [ ! -f "$gif" ]; then
  # Without -seed, so that each frame gets noise of its own.
  convert -size 640x480 -delay 4 $(printf 'xc:gray %.0s' $(seq 100)) +noise Random -loop 0 "$gif"
fi

"$tool" gif "$gif" | awk -F'\t' 'NR > 1 { print $12 }' > "$dir/ours.txt"
python3 "$here/tests/gif/coalesce_crc.py" "$gif" > "$dir/convert.txt"
cmp "$dir/ours.txt" "$dir/convert.txt"
echo "frames verified against convert -coalesce: $(wc -l < "$dir/ours.txt") CRCs agree"

hyperfine --warmup 1 --runs "$runs" --export-json "$dir/times.json" \
  -n "quintex-tool gif" "'$tool' gif '$gif' > /dev/null" \
  -n "ffmpeg -f null" "ffmpeg -v error -i '$gif' -f null -" \
  -n "convert -coalesce" "convert '$gif' -coalesce null:"

python3 - "$dir/times.json" "$(stat -c %s "$gif")" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
size = int(sys.argv[2])
ours = statistics.median(results[0]["times"])
print("\n%-22s %10s %8s" % ("command", "median s", "ratio"))
for r in results:
    m = statistics.median(r["times"])
    print("%-22s %10.3f %8.2f" % (r["command"], m, m / ours))
print("quintex-tool gif: %.1f MB/s of GIF file, %.1f Mpixel/s composed (median)"
      % (size / ours / 1e6, 100 * 640 * 480 / ours / 1e6))
PY
