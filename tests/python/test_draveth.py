"""The draveth package against the draveth command: rows, reports, errors, interruption."""
import csv
import gzip
import io
import os
import pathlib
import signal
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import draveth

SOURCE = pathlib.Path(os.environ["DRAVETH_SOURCE"])
DATA = SOURCE / "tests" / "data"
SHARED = pathlib.Path(os.environ["DRAVETH_SHARED_DATA"])
BINARY = os.environ["DRAVETH_BINARY"]
EXAMPLE100 = "YVYVYVYVYVGGGGG" * 4 + "X" * 40

INPUTS = [
    DATA / "batch_headers.fasta",
    DATA / "batch_tmb_mixed.fasta",
    SOURCE / "examples" / "tmb_beta_excerpt.fasta",
    SOURCE / "examples" / "uniprot_excerpt.fasta",
    SHARED / "tmb_beta.fasta",
]


def command_rows(path, *options):
    done = subprocess.run([BINARY, "batch", "--quiet", *options, str(path)],
                          capture_output=True, check=True)
    return done.stdout


def read_back(rows):
    """Rows as the command's CSV cells, for comparison."""
    out = []
    for row in rows:
        cells = [str(row.number), row.gi, row.organism, row.name,
                 f"{row.probability:.3f} ({row.score})"]
        if row.mrs_probability is not None:
            cells += [f"{row.mrs_probability:.3f} ({row.mrs_score})",
                      f"{row.sd_probability_error:.3f} ({row.sd})",
                      "Y" if row.mrs_passed else "N"]
        out.append(cells + [str(row.length)])
    return out


def csv_cells(data):
    return list(csv.reader(io.StringIO(data.decode())))[1:]


@pytest.fixture(params=["plain", "gzip"])
def compressed(request, tmp_path):
    def make(path):
        if request.param == "plain":
            return path
        target = tmp_path / (path.name + ".gz")
        target.write_bytes(gzip.compress(path.read_bytes()))
        return target
    return make


@pytest.mark.parametrize("path", INPUTS, ids=lambda p: p.name)
def test_rows_and_file_equal_the_command(path, compressed, tmp_path):
    source = compressed(path)
    expected = command_rows(source)
    out = tmp_path / "rows.csv"
    assert draveth.batch(source).to_csv(out) == len(csv_cells(expected))
    assert out.read_bytes() == expected
    assert read_back(draveth.batch(source)) == csv_cells(expected)


@pytest.mark.parametrize("threads", [1, 2])
@pytest.mark.parametrize("options,kwargs", [
    (["--mrs", "--seed", "7"], dict(mrs=True, seed=7)),
    (["--mrs", "--seed", "2026", "--abundances", "ABLA", "--strand-window", "12",
      "--hairpin-window", "-4"],
     dict(mrs=True, seed=2026, abundances="ABLA", strand_window=12, hairpin_window=-4)),
], ids=["seed7", "seed2026-abla"])
def test_seeded_mrs_equals_the_command(options, kwargs, threads, tmp_path):
    path = DATA / "batch_tmb_mixed.fasta"
    expected = command_rows(path, *options, "--threads", str(threads))
    out = tmp_path / "mrs.csv"
    draveth.batch(path, threads=threads, **kwargs).to_csv(out)
    assert out.read_bytes() == expected
    assert read_back(draveth.batch(path, threads=threads, **kwargs)) == csv_cells(expected)


def records_of(path):
    from Bio import SeqIO
    return list(SeqIO.parse(str(path), "fasta"))


@pytest.mark.parametrize("make_source", [
    lambda p: open(p, "rb"),
    lambda p: io.BytesIO(gzip.compress(p.read_bytes())),
    lambda p: [(r.description, str(r.seq)) for r in records_of(p)],
    lambda p: iter(records_of(p)),
], ids=["binary-file", "gzip-bytes", "pairs", "seqrecords"])
def test_other_sources_give_the_rows_of_the_file(make_source, tmp_path):
    path = SOURCE / "examples" / "tmb_beta_excerpt.fasta"
    expected = command_rows(path)
    out = tmp_path / "rows.csv"
    draveth.batch(make_source(path)).to_csv(out)
    assert out.read_bytes() == expected
    assert read_back(draveth.batch(make_source(path))) == csv_cells(expected)


def test_rows_have_named_fields_and_a_dataframe():
    rows = list(draveth.batch([("gi|5|ref|x| porin [E. coli]", EXAMPLE100)]))
    assert rows[0].gi == "gi.5" and rows[0].organism == "E. coli" and rows[0].name == "porin"
    assert (rows[0].probability, rows[0].score, rows[0].length) == (0.791, 95, 100)
    assert rows[0].mrs_passed is None
    frame = draveth.batch([("a", EXAMPLE100), ("b", "MKV")]).to_dataframe()
    assert list(frame["score"]) == [95, 0]
    assert list(frame.columns) == list(draveth.Row.__match_args__)


@pytest.mark.parametrize("abundances,expected", [("CISA", (0.791, 95)), ("abla", (0.857, 105))])
def test_score_equals_the_batch_row(abundances, expected):
    result = draveth.score(EXAMPLE100.lower(), abundances=abundances)
    assert (result.probability, result.score, result.length, result.scored) == (*expected, 100, True)


@pytest.mark.parametrize("sequence,expected", [
    ("A" * 59, (0.046, 0, 59, False)),
    ("A" * 60, (0.046, 0, 60, True)),
])
def test_score_of_short_sequences_is_the_default_row(sequence, expected):
    result = draveth.score(sequence)
    assert (result.probability, result.score, result.length, result.scored) == expected


def test_analyze_report_equals_the_command():
    text = (DATA / "single_p0a927.fasta").read_text()
    analysis = draveth.analyze(text, seed=9)
    assert analysis.report == (DATA / "single_p0a927_seed9_report.txt").read_text().splitlines()
    assert (analysis.mrs_mean, analysis.mrs_sd, analysis.z) == (110, 40, pytest.approx(2.13))
    assert analysis.p_value == pytest.approx(0.033170)
    assert (analysis.hairpin_turns, analysis.helices) == (4, 1)


def test_profiles_match_the_score_lists():
    analysis = draveth.analyze((DATA / "single_p0a927.fasta").read_text(), seed=1,
                               strand_window=11, hairpin_window=3)
    w, h, n = 11, 3, analysis.length
    assert analysis.strand_scores.shape == analysis.strand_positions.shape == (n - w,)
    assert analysis.hairpin_scores.shape == analysis.hairpin_positions.shape == (n - 3 * w - h,)
    strand = [line.split("\t") for line in analysis.strand_list]
    assert [float(cells[1]) for cells in strand] == list(analysis.strand_positions)
    assert [cells[2] for cells in strand] == [f"{v:.2f}" for v in analysis.strand_scores]
    hairpin = [line.split("\t") for line in analysis.hairpin_list]
    assert [float(cells[0]) for cells in hairpin] == list(analysis.hairpin_positions)
    assert [cells[1] for cells in hairpin] == [f"{v:.2f}" for v in analysis.hairpin_scores]
    assert isinstance(analysis.strand_scores, np.ndarray)


def shared_record(path, name):
    """The sequence of the record of `path` whose header starts with `>name|`."""
    lines = path.read_text().splitlines()
    at = next(i for i, line in enumerate(lines) if line.startswith(f">{name}|"))
    return lines[at + 1]


# 2377 residues: long enough for one analysis to spread its randomized test over the cores;
# its rounded figures differ between seeds 1 and 2, so a shuffle drawn from another stream
# shows in the report.
LONG_RECORD = shared_record(DATA / "python_long_record_6kzp_A.fasta", "6kzp_A")
SEEDS = [1, 2, 5]


def analysis_figures(analysis):
    return (analysis.report, analysis.strand_list, analysis.hairpin_list, analysis.z,
            analysis.mrs_mean, analysis.mrs_sd)


@pytest.mark.parametrize("threads", [None, 2])
def test_analysis_is_the_same_for_every_thread_count(threads):
    for seed in SEEDS:
        alone = draveth.analyze(LONG_RECORD, seed=seed)
        spread = draveth.analyze(LONG_RECORD, seed=seed, threads=threads)
        assert analysis_figures(alone) == analysis_figures(spread), seed


def test_python_threads_at_once_give_the_analyses_of_one_thread():
    texts = [LONG_RECORD, (DATA / "single_p0a927.fasta").read_text(), EXAMPLE100]
    jobs = [(text, seed) for text in texts for seed in SEEDS]
    expected = [analysis_figures(draveth.analyze(text, seed=seed)) for text, seed in jobs]
    with ThreadPoolExecutor(max_workers=4) as pool:
        got = list(pool.map(lambda job: analysis_figures(draveth.analyze(job[0], seed=job[1])),
                            jobs))
    assert got == expected


@pytest.mark.parametrize("ending", ["png", "bmp", "PNG"])
def test_save_plots_gives_the_picture_of_the_command(tmp_path, ending):
    text = (DATA / "single_p0a927.fasta").read_text()
    (tmp_path / "in.fasta").write_text(text)
    subprocess.run([BINARY, "analyze", "--seed", "9", "--plot", str(tmp_path / f"cli.{ending}"),
                    str(tmp_path / "in.fasta")], capture_output=True, check=True)
    draveth.analyze(text, seed=9).save_plots(tmp_path / f"py.{ending}")
    assert (tmp_path / f"py.{ending}").read_bytes() == (tmp_path / f"cli.{ending}").read_bytes()
    with pytest.raises(OSError):
        draveth.analyze(text).save_plots(tmp_path / "no" / "folder.png")


def test_save_plots_refuses_other_names_and_keeps_the_file(tmp_path):
    kept = tmp_path / "plots.jpg"
    kept.write_bytes(b"kept")
    with pytest.raises(ValueError, match=r"\.bmp or \.png"):
        draveth.analyze((DATA / "single_p0a927.fasta").read_text()).save_plots(kept)
    assert kept.read_bytes() == b"kept"


@pytest.mark.parametrize("kwargs,message", [
    (dict(strand_window=5), "ERROR: Strand window invalid."),
    (dict(strand_window=21), "ERROR: Strand window invalid."),
    (dict(hairpin_window=8), "ERROR: Hairpin window invalid."),
    (dict(hairpin_window=-11), "ERROR: Hairpin window invalid."),
    (dict(strand_window=2**40), "ERROR: Strand window invalid."),
    (dict(abundances="XYZ"), "abundances"),
    (dict(header_style="embl"), "header_style"),
    (dict(max_length=-1), "max_length"),
    (dict(threads=0), "threads"),
    (dict(mrs=True, seed=-1), "seed"),
    (dict(mrs=True, seed=2**64), "seed"),
])
def test_bad_batch_settings_are_refused_and_nothing_is_written(kwargs, message, tmp_path):
    with pytest.raises(draveth.SettingsError, match=message.replace(".", r"\.")):
        draveth.batch(DATA / "batch_tmb_mixed.fasta", **kwargs).to_csv(tmp_path / "out.csv")
    assert list(tmp_path.iterdir()) == []
    assert issubclass(draveth.SettingsError, ValueError)


@pytest.mark.parametrize("call,error", [
    (lambda: draveth.score("MKV*"), draveth.InputError),
    (lambda: draveth.score(EXAMPLE100, strand_window=21), draveth.SettingsError),
    (lambda: draveth.analyze("MKV"), draveth.InputError),
    (lambda: draveth.analyze(EXAMPLE100, strand_window=6), draveth.SettingsError),
    (lambda: draveth.analyze(EXAMPLE100, hairpin_window=-11), draveth.SettingsError),
    (lambda: draveth.analyze(EXAMPLE100, seed="7"), TypeError),
    (lambda: draveth.analyze(EXAMPLE100, threads=0), draveth.SettingsError),
    (lambda: draveth.analyze(EXAMPLE100, threads=4097), draveth.SettingsError),
    (lambda: draveth.analyze(EXAMPLE100, threads=2.0), TypeError),
])
def test_bad_single_settings_and_input(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("records,error", [
    ([("a", EXAMPLE100), ("b\nc", EXAMPLE100)], draveth.InputError),
    ([("a", EXAMPLE100), ("b", "MK>V")], draveth.InputError),
    ([("a", EXAMPLE100), 42], TypeError),
], ids=["line-break-in-header", "sign-in-sequence", "not-a-record"])
def test_bad_records_leave_no_file(records, error, tmp_path):
    out = tmp_path / "out.csv"
    out.write_text("earlier")
    with pytest.raises(error):
        draveth.batch(records).to_csv(out)
    assert out.read_text() == "earlier"
    assert list(tmp_path.iterdir()) == [out]
    with pytest.raises(error):
        list(draveth.batch(records))


def test_unreadable_files_raise_os_errors_naming_them(tmp_path):
    missing = tmp_path / "missing.fasta"
    with pytest.raises(OSError, match="missing.fasta"):
        list(draveth.batch(missing))
    with pytest.raises(OSError, match="no/such"):
        draveth.batch(DATA / "batch_tmb_mixed.fasta").to_csv(tmp_path / "no" / "such" / "x.csv")
    with pytest.raises(TypeError):
        list(draveth.batch(io.StringIO(">a\nMKV\n")))


def interrupt_soon(seconds):
    main = threading.main_thread().ident
    timer = threading.Timer(seconds, lambda: signal.pthread_kill(main, signal.SIGINT))
    timer.start()
    return timer


def many_records(count):
    return [(f"r{i}", EXAMPLE100 * 4) for i in range(count)]


def test_ctrl_c_stops_to_csv_and_leaves_no_file(tmp_path):
    out = tmp_path / "out.csv"
    out.write_text("earlier")
    path = tmp_path / "many.fasta"
    path.write_text("".join(f">{h}\n{s}\n" for h, s in many_records(20000)))
    timer = interrupt_soon(0.3)
    with pytest.raises(KeyboardInterrupt):
        draveth.batch(path, mrs=True).to_csv(out)
    timer.join()
    assert out.read_text() == "earlier"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["many.fasta", "out.csv"]


def test_ctrl_c_stops_iteration_over_records():
    timer = interrupt_soon(0.3)
    seen = 0
    with pytest.raises(KeyboardInterrupt):
        for _ in draveth.batch(many_records(20000), mrs=True, threads=2):
            seen += 1
    timer.join()
    assert seen < 20000


def test_stopping_early_releases_the_job():
    with draveth.batch(many_records(5000), mrs=True) as rows:
        first = next(rows)
    assert first.number == 1


def test_example_script_runs(tmp_path):
    subprocess.run([sys.executable, str(SOURCE / "examples" / "python_proteome.py"),
                    str(SOURCE / "examples" / "tmb_beta_excerpt.fasta"), str(tmp_path)],
                   check=True, cwd=tmp_path, capture_output=True)
    assert (tmp_path / "profile.png").stat().st_size > 0
