"""Confusion counts, MCC, ROC area and the two rules of bench/accuracy on hand-made tables."""

import math
import unittest

import accuracy
import metrics


class MatthewsCorrelation(unittest.TestCase):
    def test_hand_worked_tables(self):
        # (tp, fp, tn, fn) -> MCC worked out by hand.
        cases = [
            ((3, 1, 3, 1), 0.5),  # (9 - 1) / sqrt(4 * 4 * 4 * 4)
            ((5, 0, 5, 0), 1.0),
            ((0, 5, 0, 5), -1.0),
            ((6, 3, 89, 2), 528 / math.sqrt(9 * 8 * 92 * 91)),  # 0.6801
            ((0, 0, 90, 10), 0.0),  # nothing called positive: an empty margin
            ((10, 90, 0, 0), 0.0),  # everything called positive
        ]
        for (tp, fp, tn, fn), expected in cases:
            with self.subTest(tp=tp, fp=fp, tn=tn, fn=fn):
                self.assertAlmostEqual(metrics.Confusion(tp, fp, tn, fn).mcc(), expected)
        self.assertAlmostEqual(metrics.Confusion(6, 3, 89, 2).mcc(), 0.68007, places=5)

    def test_counts_and_percentages(self):
        items = [(True, True)] * 6 + [(True, False)] * 2 + [(False, True)] * 3
        items += [(False, False)] * 89
        c = metrics.confusion(items)
        self.assertEqual(c, metrics.Confusion(tp=6, fp=3, tn=89, fn=2))
        self.assertAlmostEqual(c.fp_percent(), 100 * 3 / 92)
        self.assertAlmostEqual(c.tp_percent(), 75.0)
        self.assertEqual(metrics.operating_point(c), (3 / 92, 6 / 8))


class RocArea(unittest.TestCase):
    def test_ties_move_both_rates_and_count_half(self):
        points = metrics.roc_points([3, 2, 2], [2, 1, 0, 0])
        self.assertEqual(points, [(0, 0), (0, 1 / 3), (0.25, 1), (0.5, 1), (1, 1)])
        # Pairs (positive, negative) won: 4 + 3.5 + 3.5 of 12.
        self.assertAlmostEqual(metrics.auc(points), 11 / 12)

    def test_extremes(self):
        cases = [
            ([5, 6], [1, 2, 3], 1.0),
            ([1, 2], [5, 6, 7], 0.0),
            ([4, 4], [4, 4, 4], 0.5),
        ]
        for positives, negatives, expected in cases:
            with self.subTest(positives=positives, negatives=negatives):
                area = metrics.auc(metrics.roc_points(positives, negatives))
                self.assertAlmostEqual(area, expected)

    def test_needs_both_classes(self):
        with self.assertRaises(ValueError):
            metrics.roc_points([1], [])


class Rules(unittest.TestCase):
    def test_probability_above_half_and_mrs(self):
        def record(kind, probability, score, passed):
            return accuracy.Record("h", kind, probability, score, passed, 100)

        barrels = [
            record("barrel", 0.923, 120, True),  # both rules
            record("barrel", 0.600, 75, False),  # probability only
            record("barrel", 0.500, 64, True),  # not above one half
        ]
        others = [
            record("globular", 0.700, 90, True),  # false positive of both rules
            record("globular", 0.510, 66, False),  # false positive of the first rule
            record("alpha", 0.046, 0, False),
            record("alpha", 0.200, 30, True),
        ]
        c = accuracy.compare("all others", barrels, others)
        self.assertEqual(c.by_probability, metrics.Confusion(tp=2, fp=2, tn=2, fn=1))
        self.assertEqual(c.with_mrs, metrics.Confusion(tp=1, fp=1, tn=3, fn=2))
        # Barrel scores 120, 75, 64 against 90, 66, 0, 30: pairs won 4 + 3 + 2 of 12.
        self.assertAlmostEqual(c.auc, 9 / 12)

    def test_score_pair_reads_the_results_column(self):
        self.assertEqual(accuracy.score_pair("0.791 (95)"), (0.791, 95))
        self.assertEqual(accuracy.score_pair("0.046 (0)"), (0.046, 0))


if __name__ == "__main__":
    unittest.main()
