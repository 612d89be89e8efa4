"""The figures of a long run and the verdict on them, apart from running
anything: soak.py feeds them the counters the runs print, and its checker
feeds them made-up series."""

import statistics

# How many samples make the figure at each end of the measured span: the
# median of three drops a single sample that caught a passing allocation.
EDGE_SAMPLES = 3
MB = 1024.0 * 1024.0


class Sample:
    """One reading of a process's counters: when (seconds since the run
    began), how far it had got (presents or rounds), its private commit in
    bytes and its handle count."""

    def __init__(self, seconds, progress, commit, handles):
        self.seconds, self.progress, self.commit, self.handles = seconds, progress, commit, handles

    def __repr__(self):
        return "%.0f s: %d, %.2f MB, %d handles" % (self.seconds, self.progress, self.commit / MB, self.handles)


class Span:
    """The samples from the end of a warm-up of `warm_up` seconds on, and
    what they add up to."""

    def __init__(self, samples, warm_up):
        self.samples = [s for s in samples if s.seconds >= warm_up]

    def usable(self):
        return len(self.samples) >= 2 * EDGE_SAMPLES

    def _edge(self, at_end, value):
        edge = self.samples[-EDGE_SAMPLES:] if at_end else self.samples[:EDGE_SAMPLES]
        return statistics.median(value(s) for s in edge)

    def start_commit(self):
        return self._edge(False, lambda s: s.commit)

    def end_commit(self):
        return self._edge(True, lambda s: s.commit)

    def growth(self):
        return self.end_commit() - self.start_commit()

    def start_handles(self):
        return max(s.handles for s in self.samples[:EDGE_SAMPLES])

    def end_handles(self):
        return max(s.handles for s in self.samples[-EDGE_SAMPLES:])

    def seconds(self):
        return self.samples[-1].seconds - self.samples[0].seconds

    def progress(self):
        return self.samples[-1].progress - self.samples[0].progress

    def rate(self):
        """Progress (presents, rounds) per second over the span."""
        return self.progress() / self.seconds() if self.seconds() > 0 else 0.0


def handle_problem(name, span):
    if min(s.handles for s in span.samples) < 0:
        return "%s: its handle count could not be read" % name
    if span.end_handles() > span.start_handles():
        return "%s holds %d handles at the end, %d after the warm-up" % (name, span.end_handles(),
                                                                          span.start_handles())
    return None


def saver_problem(saver, bare, margin):
    """What is wrong with the screen saver's span beside the bare program's
    at the same present rate, or None: enough samples, handles that do not
    grow, and a commit that grows by no more than the bare program's plus
    `margin` bytes."""
    for name, span in (("the screen saver", saver), ("the bare program", bare)):
        if not span.usable():
            return "%s: %d counter samples after the warm-up, %d needed" % (name, len(span.samples),
                                                                            2 * EDGE_SAMPLES)
        if span.progress() <= 0:
            return "%s presented nothing after the warm-up" % name
    problem = handle_problem("the screen saver", saver)
    if problem:
        return problem
    allowed = max(bare.growth(), 0) + margin
    if saver.growth() > allowed:
        return "the screen saver's commit grew by %.2f MB, the bare program's by %.2f MB (%.2f MB allowed)" % (
            saver.growth() / MB, bare.growth() / MB, allowed / MB)
    return None


def plugin_problem(span, bound):
    """What is wrong with the plug-in's span, or None: enough samples,
    handles that do not grow, and a commit that grows by less than `bound`
    bytes."""
    if not span.usable():
        return "the plug-in: %d counter samples after the warm-up, %d needed" % (len(span.samples),
                                                                                 2 * EDGE_SAMPLES)
    problem = handle_problem("the plug-in", span)
    if problem:
        return problem
    if span.growth() >= bound:
        return "the plug-in's commit grew by %.2f MB over %d rounds (bound %.2f MB)" % (
            span.growth() / MB, span.progress(), bound / MB)
    return None


def table(rows, unit):
    """Lines of figures side by side; rows are (name, span)."""
    lines = ["%-24s %12s %12s %10s %11s %9s %12s" % ("", "after warm-up", "at the end", "growth", "per minute",
                                                     unit + "/s", "handles")]
    for name, span in rows:
        minutes = span.seconds() / 60.0
        lines.append("%-24s %9.2f MB %9.2f MB %+7.2f MB %+8.3f MB %9.1f %5d -> %d" % (
            name, span.start_commit() / MB, span.end_commit() / MB, span.growth() / MB,
            span.growth() / MB / minutes if minutes > 0 else 0.0, span.rate(), span.start_handles(),
            span.end_handles()))
    return lines
