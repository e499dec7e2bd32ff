#!/bin/sh
# The skeleton's GraphML read by networkx, and its three files agreeing;
# skipped (77) without networkx.
set -eu
batch=$1
python3 -c "import networkx" 2>/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import sys
# A ring with two spurs and a stray pixel, as a PGM.
w, h = 24, 16
ink = set()
for x in range(4, 16):
    ink |= {(x, 3), (x, 10)}
for y in range(3, 11):
    ink |= {(4, y), (15, y)}
ink |= {(x, 6) for x in range(16, 21)} | {(8, y) for y in range(11, 14)} | {(22, 1)}
pixels = bytes(0 if (x, y) in ink else 255 for y in range(h) for x in range(w))
open(sys.argv[1] + "/ring.pgm", "wb").write(b"P5 %d %d 255\n" % (w, h) + pixels)
PY
for ext in graphml json csv; do
  "$batch" --method none --threshold 128 --analysis "$work/ring.$ext" "$work/ring.pgm" "$work/ring.bmp"
done
python3 - "$work" <<'PY'
import csv, json, sys
import networkx as nx
work = sys.argv[1]
graph = nx.read_graphml(work + "/ring.graphml")
data = json.load(open(work + "/ring.json"))
rows = list(csv.DictReader(open(work + "/ring.csv")))
summary = data["summary"]
assert graph.number_of_edges() == len(rows) == len(data["branches"]) == summary["branches"], graph
kinds = sorted(k for _, k in graph.nodes(data="kind"))
assert kinds.count("end") == summary["ends"] == 2, kinds
assert kinds.count("junction") == summary["junctions"] == 2, kinds
assert kinds.count("isolated") == summary["isolated"] == 1, kinds
assert summary["loops"] == 1 and summary["components"] == 2, summary
total = sum(length for _, _, length in graph.edges(data="length"))
assert abs(total - summary["total_length"]) < 1e-9, (total, summary)
for row, branch in zip(rows, data["branches"]):
    assert int(row["branch"]) == branch["branch"] and float(row["length"]) == branch["length"], (row, branch)
print("1 passed, 0 failed")
PY
