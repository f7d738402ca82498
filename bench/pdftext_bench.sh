#!/usr/bin/env bash
# Times `quintex-tool pdftext` against poppler's `pdftotext -raw` (speed only: poppler reads the
# document's structure, fonts and layout, which we do not) on a 100-page PDF of literal-string
# text in Flate content streams, made by tests/fixtures/make/make_pdf_text_cases.py. The words
# of our output are first checked against pdftotext's. Prints medians, ratios and peak memory.
#   usage: bench/pdftext_bench.sh [path/to/quintex-tool]     (RUNS=10, PAGES=100 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tool=$(realpath "${1:-$here/build/bin/quintex-tool}")
runs=${RUNS:-10}
pages=${PAGES:-100}
dir=$(mktemp -d "${BENCH_DIR:-/dev/shm}/quintex-pdftext-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
pdf=$dir/in.pdf out=$dir/out.txt

python3 "$here/tests/fixtures/make/make_pdf_text_cases.py" --pages "$pages" "$pdf"
"$tool" pdftext "$pdf" "$out"
pdftotext -raw "$pdf" "$dir/poppler.txt"
if ! cmp -s <(tr -s ' \t\r\n' '\n\n\n\n' < "$out" | sed '/^$/d') \
            <(tr -s ' \t\r\n\f' '\n\n\n\n\n' < "$dir/poppler.txt" | sed '/^$/d'); then
  echo "our words differ from pdftotext's" >&2
  exit 1
fi
echo "output verified: $(wc -w < "$out") words, as pdftotext -raw gives them"

hyperfine --warmup 2 --runs "$runs" --export-json "$dir/times.json" \
  -n "quintex-tool pdftext" "'$tool' pdftext '$pdf' '$out'" \
  -n "pdftotext -raw" "pdftotext -raw '$pdf' '$dir/poppler.txt'"

python3 - "$dir/times.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
ours = statistics.median(results[0]["times"])
print("\n%-24s %10s %8s" % ("command", "median s", "ratio"))
for r in results:
    m = statistics.median(r["times"])
    print("%-24s %10.4f %8.2f" % (r["command"], m, m / ours))
PY

# Peak memory (maximum resident set) of one run each, by GNU time.
ours_kb=$(/usr/bin/time -f %M "$tool" pdftext "$pdf" "$out" 2>&1 >/dev/null | tail -1)
poppler_kb=$(/usr/bin/time -f %M pdftotext -raw "$pdf" "$dir/poppler.txt" 2>&1 >/dev/null | tail -1)
echo "peak memory: quintex-tool pdftext ${ours_kb} KiB, pdftotext -raw ${poppler_kb} KiB"
