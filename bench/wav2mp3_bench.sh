#!/usr/bin/env bash
# Times `quintex-tool wav2mp3` against the lame front end on the same 60 s stereo 44.1 kHz WAV
# (sox, repeatable noise and tones): `lame -b 192 --cbr -m s` (our settings: 192 kbit/s CBR,
# plain stereo, LAME's default quality) and lame's own defaults. Our MP3 is first decoded with
# `lame --decode` and checked for its channels and length. Prints medians and ratios.
#   usage: bench/wav2mp3_bench.sh [path/to/quintex-tool]     (RUNS=5 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$(realpath "${1:-$here/build/bin/quintex-tool}")
runs=${RUNS:-5}
dir=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quintex-wav2mp3-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
wav=$dir/in.wav out=$dir/out.mp3

sox -R -n -r 44100 -c 2 -b 16 "$wav" synth 60 sine 220 sine 330 whitenoise remix 1,3v0.1 2,3v0.1 vol 0.5

"$tool" wav2mp3 "$wav" "$out"
lame --quiet --decode "$out" "$dir/decoded.wav"
in_samples=$(soxi -s "$wav")
out_samples=$(soxi -s "$dir/decoded.wav")
[ "$(soxi -c "$dir/decoded.wav")" = 2 ] || { echo "decoded output is not stereo" >&2; exit 1; }
# lame --decode keeps the encoder delay and padding of a stream without an Info frame.
if [ "$out_samples" -lt "$in_samples" ] || [ "$out_samples" -gt $((in_samples + 3000)) ]; then
  echo "decoded length $out_samples does not match the input's $in_samples" >&2
  exit 1
fi
echo "output verified: $in_samples samples in, $out_samples decoded"

hyperfine --warmup 1 --runs "$runs" --export-json "$dir/times.json" \
  -n "quintex-tool wav2mp3" "'$tool' wav2mp3 '$wav' '$out'" \
  -n "lame -b 192 --cbr -m s" "lame --quiet -b 192 --cbr -m s '$wav' '$out'" \
  -n "lame (defaults)" "lame --quiet '$wav' '$out'"

python3 - "$dir/times.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
ours = statistics.median(results[0]["times"])
print("\n%-24s %10s %8s" % ("command", "median s", "ratio"))
for r in results:
    m = statistics.median(r["times"])
    print("%-24s %10.3f %8.2f" % (r["command"], m, m / ours))
PY
