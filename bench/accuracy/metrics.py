"""Arithmetic of the accuracy measurement: confusion counts, MCC, ROC curve and its area.

Standard library only, so that the unit test runs wherever python3 does.
"""

import math
from dataclasses import dataclass


@dataclass(frozen=True)
class Confusion:
    """Counts of one yes/no rule against the true classes."""

    tp: int
    fp: int
    tn: int
    fn: int

    @property
    def positives(self):
        return self.tp + self.fn

    @property
    def negatives(self):
        return self.fp + self.tn

    def fp_percent(self):
        """False positives as a percentage of the negatives (0 when there are none)."""
        return 100.0 * self.fp / self.negatives if self.negatives else 0.0

    def tp_percent(self):
        """True positives as a percentage of the positives (sensitivity)."""
        return 100.0 * self.tp / self.positives if self.positives else 0.0

    def mcc(self):
        """Matthews correlation coefficient; 0 when a margin is empty (no call can correlate)."""
        denominator = (
            (self.tp + self.fp) * (self.tp + self.fn) * (self.tn + self.fp) * (self.tn + self.fn)
        )
        if denominator == 0:
            return 0.0
        return (self.tp * self.tn - self.fp * self.fn) / math.sqrt(denominator)


def confusion(items):
    """`items`: (is_positive, predicted_positive) pairs."""
    tp = fp = tn = fn = 0
    for actual, predicted in items:
        if actual and predicted:
            tp += 1
        elif actual:
            fn += 1
        elif predicted:
            fp += 1
        else:
            tn += 1
    return Confusion(tp, fp, tn, fn)


def roc_points(positive_scores, negative_scores):
    """The ROC curve of "score >= t" for every distinct score t, from (0, 0) to (1, 1).

    Returns (false-positive rate, true-positive rate) pairs; tied scores move both rates in one
    step, so the curve has a diagonal piece there.
    """
    if not positive_scores or not negative_scores:
        raise ValueError("ROC needs at least one positive and one negative score")
    labelled = sorted(
        [(s, True) for s in positive_scores] + [(s, False) for s in negative_scores],
        key=lambda pair: pair[0],
        reverse=True,
    )
    n_pos, n_neg = len(positive_scores), len(negative_scores)
    points = [(0.0, 0.0)]
    tp = fp = 0
    for i, (score, is_positive) in enumerate(labelled):
        if is_positive:
            tp += 1
        else:
            fp += 1
        last_of_tie = i + 1 == len(labelled) or labelled[i + 1][0] != score
        if last_of_tie:
            points.append((fp / n_neg, tp / n_pos))
    return points


def auc(points):
    """Area under a curve of (x, y) points with rising x, by the trapezoid rule."""
    return sum((x1 - x0) * (y0 + y1) / 2.0 for (x0, y0), (x1, y1) in zip(points, points[1:]))


def operating_point(c):
    """Where a yes/no rule sits in ROC space: (false-positive rate, true-positive rate)."""
    return (c.fp / c.negatives if c.negatives else 0.0, c.tp / c.positives if c.positives else 0.0)
