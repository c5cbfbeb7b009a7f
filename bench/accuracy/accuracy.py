#!/usr/bin/python3
"""Measures how well `draveth batch` separates transmembrane beta-barrels from other proteins.

Runs the built `draveth batch` on the 6,517-protein benchmark in this folder (Protein Data Bank
header style, default settings otherwise), once without and once with the randomized-score test
(seed 1), and prints a Markdown table: true and false positives and MCC of the rules
"probability > 0.5" and "probability > 0.5 and MRS passed", and the ROC area of the barrel
score, for barrels against all other proteins and against globular proteins alone. Draws the
ROC figure with both rules marked. Nothing is tuned: the settings are the program's defaults.

    scripts/accuracy                     # builds draveth, then runs this
    bench/accuracy/accuracy.py [--draveth PATH] [--figure PNG] [--no-figure]

The table goes to standard output and is the same on every run; run times go to standard error.
"""

import argparse
import csv
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
import metrics  # noqa: E402

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
MIN_LENGTH = 60  # shortest sequence the batch scorer scores
MAX_LENGTH = 4000  # its default length limit; longer records get the default row


@dataclass
class Record:
    header: str
    kind: str  # "barrel", "alpha" or "globular"
    probability: float = 0.0
    score: int = 0
    mrs_passed: bool = False
    length: int = 0


def headers(path):
    return [line[1:].rstrip("\r\n") for line in path.open(encoding="ascii") if line.startswith(">")]


def classify(data):
    barrels = set(headers(data / "tmb_beta.fasta"))
    alphas = set(headers(data / "tm_alpha.fasta"))
    records = []
    for header in headers(data / "proteins_6517.fasta"):
        kind = "barrel" if header in barrels else "alpha" if header in alphas else "globular"
        records.append(Record(header, kind))
    found = {k: sum(r.kind == k for r in records) for k in ("barrel", "alpha")}
    if found != {"barrel": len(barrels), "alpha": len(alphas)}:
        sys.exit(f"accuracy: class files do not match the benchmark: {found}")
    return records


def run_batch(draveth, data, output, extra):
    command = [str(draveth), "batch", "-q", "--source", "pdb", *extra, "-o", str(output),
               str(data / "proteins_6517.fasta")]
    started = time.monotonic()
    if subprocess.run(command, check=False).returncode != 0:
        sys.exit(f"accuracy: {' '.join(command)} failed")
    elapsed = time.monotonic() - started
    print(f"accuracy: {' '.join(command[1:])}: {elapsed:.2f} s", file=sys.stderr)
    with output.open(newline="", encoding="utf-8") as f:
        return list(csv.reader(f))[1:]


def score_pair(text):
    """"0.791 (95)" -> (0.791, 95)."""
    probability, score = text.split(" ")
    return float(probability), int(score.strip("()"))


def read_results(records, plain, with_mrs):
    if not len(plain) == len(with_mrs) == len(records):
        sys.exit("accuracy: the results files do not hold one row per record")
    for record, row, mrs_row in zip(records, plain, with_mrs):
        accession = "gi." + record.header.split("|")[1]
        if row[1] != accession or mrs_row[1] != accession or row[4] != mrs_row[4]:
            sys.exit(f"accuracy: row {row[0]} does not belong to {record.header}")
        record.probability, record.score = score_pair(row[4])
        record.mrs_passed = mrs_row[7] == "Y"
        record.length = int(row[5])


@dataclass
class Comparison:
    label: str
    negatives: list
    by_probability: metrics.Confusion
    with_mrs: metrics.Confusion
    roc: list
    auc: float


def compare(label, barrels, negatives):
    def rule(test):
        return metrics.confusion(
            [(True, test(r)) for r in barrels] + [(False, test(r)) for r in negatives]
        )

    roc = metrics.roc_points([r.score for r in barrels], [r.score for r in negatives])
    return Comparison(
        label,
        negatives,
        rule(lambda r: r.probability > 0.5),
        rule(lambda r: r.probability > 0.5 and r.mrs_passed),
        roc,
        metrics.auc(roc),
    )


def table(barrels, comparisons):
    lines = [
        f"| Barrels ({len(barrels)}) against | Rule | True positives | False positives | "
        "FP % | MCC | ROC AUC (barrel score) |",
        "|---|---|---|---|---|---|---|",
    ]
    for c in comparisons:
        rules = (("P > 0.5", c.by_probability), ("P > 0.5 and MRS passed", c.with_mrs))
        for i, (name, counts) in enumerate(rules):
            against = f"{c.label} ({len(c.negatives):,})" if i == 0 else ""
            area = f"{c.auc:.3f}" if i == 0 else ""
            lines.append(
                f"| {against} | {name} | {counts.tp} ({counts.tp_percent():.0f}%) | {counts.fp} | "
                f"{counts.fp_percent():.2f}% | {counts.mcc():.3f} | {area} |"
            )
    return "\n".join(lines)


def outside_lengths(records):
    counts = {}
    for r in records:
        if r.length < MIN_LENGTH or r.length > MAX_LENGTH:
            key = (r.kind, "short" if r.length < MIN_LENGTH else "long")
            counts[key] = counts.get(key, 0) + 1
    total = sum(counts.values())
    parts = [f"{n} {kind} {side}" for (kind, side), n in sorted(counts.items())]
    return (
        f"Records outside the scorable lengths ({MIN_LENGTH} to {MAX_LENGTH} residues): {total}"
        + (f" ({', '.join(parts)})" if parts else "")
        + "; they get the fixed row 0.046 (0), so they count as negative calls above."
    )


def draw(comparisons, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.ticker import PercentFormatter

    colours = ("#1f5fa8", "#c2410c")
    fig, axes = plt.subplots(1, 2, figsize=(10, 4.6), dpi=100)
    for ax, limit in zip(axes, (1.0, 0.1)):
        for c, colour in zip(comparisons, colours):
            xs, ys = zip(*c.roc)
            ax.plot(xs, ys, color=colour, lw=1.8,
                    label=f"barrels vs {c.label} (AUC {c.auc:.3f})")
            for counts, marker, name in ((c.by_probability, "o", "P > 0.5"),
                                         (c.with_mrs, "^", "P > 0.5 and MRS passed")):
                x, y = metrics.operating_point(counts)
                ax.plot([x], [y], marker=marker, ms=9, mfc="white", mec=colour, mew=2,
                        ls="none", label=f"{name}, vs {c.label}")
        ax.plot([0, 1], [0, 1], color="#999999", lw=0.8, ls=":")
        ax.set_xlim(0, limit)
        ax.set_ylim(0, 1.01)
        ax.xaxis.set_major_formatter(PercentFormatter(1.0, decimals=0))
        ax.yaxis.set_major_formatter(PercentFormatter(1.0, decimals=0))
        ax.set_xlabel("False-positive rate (other proteins called barrels)")
        ax.set_ylabel("True-positive rate (barrels found)")
        ax.grid(color="#dddddd", lw=0.6)
        ax.set_title("ROC of the barrel score" if limit == 1.0
                     else f"The same, false-positive rate up to {limit:.0%}")
    axes[1].legend(loc="lower right", fontsize=8, framealpha=0.95)
    fig.tight_layout()
    fig.savefig(path, metadata={"Software": None})
    print(f"accuracy: figure written to {path}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--draveth", type=Path, default=ROOT / "build/release/src/cli/draveth")
    parser.add_argument("--data", type=Path, default=HERE)
    parser.add_argument("--figure", type=Path, default=ROOT / "docs/images/accuracy_roc.png")
    parser.add_argument("--no-figure", action="store_true")
    args = parser.parse_args()
    if not args.draveth.is_file():
        sys.exit(f"accuracy: no draveth at {args.draveth} (build the release preset first)")

    records = classify(args.data)
    with tempfile.TemporaryDirectory() as scratch:
        plain = run_batch(args.draveth, args.data, Path(scratch) / "plain.csv", [])
        with_mrs = run_batch(args.draveth, args.data, Path(scratch) / "mrs.csv",
                             ["--mrs", "--seed", "1"])
    read_results(records, plain, with_mrs)

    barrels = [r for r in records if r.kind == "barrel"]
    comparisons = [
        compare("all others", barrels, [r for r in records if r.kind != "barrel"]),
        compare("globular", barrels, [r for r in records if r.kind == "globular"]),
    ]
    print(table(barrels, comparisons))
    print()
    print(outside_lengths(records))
    globular = comparisons[1]
    for name, counts in (("P > 0.5", globular.by_probability),
                         ("P > 0.5 and MRS passed", globular.with_mrs)):
        per_thousand = 1000.0 * counts.fp / counts.negatives
        print(f"False positives per 1,000 globular proteins, {name}: {per_thousand:.1f}")
    if not args.no_figure:
        draw(comparisons, args.figure)


if __name__ == "__main__":
    main()
