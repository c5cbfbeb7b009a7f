"""Scores a proteome into a pandas table and plots one protein's strand profile.

    /usr/bin/python3 examples/python_proteome.py PROTEOME.fasta [OUTPUT_FOLDER]

Prints the ten records most likely to be transmembrane beta-barrels and writes
profile.png (the strand and hairpin scores of the best one) into OUTPUT_FOLDER.
"""
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")  # no display needed
import matplotlib.pyplot as plt
from Bio import SeqIO

import draveth


def main(proteome: str, folder: str = ".") -> None:
    table = draveth.batch(proteome).to_dataframe()
    best = table.sort_values("probability", ascending=False).head(10)
    print(best[["number", "name", "organism", "length", "probability", "score"]].to_string())

    wanted = int(best.iloc[0]["number"])
    record = next(r for n, r in enumerate(SeqIO.parse(proteome, "fasta"), 1) if n == wanted)
    analysis = draveth.analyze(str(record.seq), seed=1)
    print("\n".join(analysis.report))

    figure, axes = plt.subplots(figsize=(8, 3))
    axes.plot(analysis.strand_positions, analysis.strand_scores, label="strand score")
    axes.plot(analysis.hairpin_positions, analysis.hairpin_scores, label="hairpin score")
    axes.set_xlabel("residue")
    axes.set_title(record.id)
    axes.legend()
    figure.tight_layout()
    figure.savefig(pathlib.Path(folder) / "profile.png")


if __name__ == "__main__":
    main(*sys.argv[1:])
