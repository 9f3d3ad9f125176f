#!/usr/bin/env python3
"""Charts and one page of answers from an autoplay's DIR/series.sqlite, or from two.

    python3 balance_report.py DIR
    python3 balance_report.py --compare DIR_A DIR_B OUT [--labels LABEL_A LABEL_B]

The first writes DIR/index.html and its PNG charts. The second writes them into OUT with
both series on every chart and the answers side by side with B/A; the labels (the folders'
names unless given) tell the two apart. Every file goes under a temporary name first and
is renamed only once all of them are written, so a failed run leaves no page that looks
complete. Exit codes: 0 written, 1 a failed write, 2 no series in a folder or a bad
command line, 3 matplotlib missing.
"""

import html
import os
import sqlite3
import sys
import tempfile

POLICY_ORDER = ["idle", "casual", "active", "neglect"]
SOURCES = [
    ("income_catches", "catches"),
    ("income_chests", "chests"),
    ("income_kills", "shark kills"),
    ("income_offline", "time away"),
]
DAY = 24.0 * 3600.0


def fail(code, message):
    print(f"balance_report: {message}", file=sys.stderr)
    sys.exit(code)


def read_series(path):
    """Every policy table, as a list of dict rows in the order they were written."""
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        names = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table'")]
        series = {}
        for name in names:
            cursor = db.execute(f'SELECT * FROM "{name}" ORDER BY rowid')
            columns = [c[0] for c in cursor.description]
            if "raft_level" not in columns or "kind" not in columns:
                continue
            rows = [dict(zip(columns, r)) for r in cursor]
            if rows:
                series[name] = rows
        db.close()
    except sqlite3.Error as error:
        fail(2, f"'{path}' is not a readable series: {error}")
    known = [p for p in POLICY_ORDER if p in series]
    return {p: series[p] for p in known + sorted(set(series) - set(known))}


def income(row):
    return sum(row[column] for column, _ in SOURCES)


def days(row):
    return row["game_seconds"] / DAY


def level_times(rows):
    """{raft level: (play minutes, calendar days)} for each level reached above the start.

    The first row comes a minute into the run, and a quick sheet buys several rafts before
    it. Every upgrade raises the raft or the net by one, so the run started no lower than
    the first row's raft level less its upgrades: the levels between are booked to the
    first row, as reached within that minute."""
    times = {}
    first = max(0, rows[0]["raft_level"] - rows[0]["upgrades"])
    minutes = 0
    for row in rows:
        if row["kind"] == "minute":
            minutes += 1
        for level in range(first + 1, row["raft_level"] + 1):
            times.setdefault(level, (minutes, days(row)))
    return times


def longest_wait(rows):
    """The longest run of play minutes in which the upgrade count did not move."""
    longest = run = 0
    last = rows[0]["upgrades"]
    for row in rows:
        if row["upgrades"] != last:
            last = row["upgrades"]
            run = 0
        if row["kind"] == "minute":
            run += 1
            longest = max(longest, run)
    return longest


def day_ends(rows):
    """The last row of each day, by day."""
    ends = {}
    for row in rows:
        ends[row["day"]] = row
    return ends


def last_day_offline_share(rows):
    """(day, share of that day's income from time away) for the last day played."""
    ends = day_ends(rows)
    last = max(ends)
    before = ends.get(last - 1)
    earned = income(ends[last]) - (income(before) if before else 0.0)
    away = ends[last]["income_offline"] - (before["income_offline"] if before else 0.0)
    return last, (away / earned if earned > 0 else 0.0)


def mean_offline_share(rows):
    """The share of a day's income from time away, averaged over the days that earned."""
    ends = day_ends(rows)
    shares = []
    before = None
    for day in sorted(ends):
        earned = income(ends[day]) - (income(before) if before else 0.0)
        away = ends[day]["income_offline"] - (before["income_offline"] if before else 0.0)
        if earned > 0:
            shares.append(away / earned)
        before = ends[day]
    return sum(shares) / len(shares) if shares else 0.0


def attacks_by_weapon(rows):
    """{weapon level: (attacks met, attacks won)}, each attack booked to the weapon held in
    the row that counted it."""
    tally = {}
    met = won = 0
    for row in rows:
        weapon = tally.setdefault(row["weapon_level"], [0, 0])
        weapon[0] += row["attacks_met"] - met
        weapon[1] += row["attacks_won"] - won
        met, won = row["attacks_met"], row["attacks_won"]
    return {level: tuple(counts) for level, counts in tally.items() if counts[0] > 0}


def neglect_cost(series):
    """(day, casual income, neglect income) at the last day both played, or None."""
    if "casual" not in series or "neglect" not in series:
        return None
    casual, neglect = day_ends(series["casual"]), day_ends(series["neglect"])
    common = set(casual) & set(neglect)
    if not common:
        return None
    day = max(common)
    return day, income(casual[day]), income(neglect[day])


def fmt_number(value):
    if isinstance(value, int):
        return str(value)
    return f"{value:.2f}"


def answers(series):
    """The page's table: (policy, question, value, key) rows; key names the cell for tests."""
    table = []
    for policy, rows in series.items():
        times = level_times(rows)
        for level, (minutes, day) in sorted(times.items()):
            table.append((policy, f"raft level {level}: play minutes", minutes,
                          f"{policy}.raft{level}.minutes"))
            table.append((policy, f"raft level {level}: calendar days", day,
                          f"{policy}.raft{level}.days"))
        if not times:
            table.append((policy, "raft levels reached", 0, f"{policy}.raft.none"))
        table.append((policy, "longest wait for an upgrade (play minutes)", longest_wait(rows),
                      f"{policy}.longest_wait"))
        day, share = last_day_offline_share(rows)
        table.append((policy, f"share of day {day}'s income from time away", share,
                      f"{policy}.offline_share"))
        table.append((policy, "share of a day's income from time away, mean over days",
                      mean_offline_share(rows), f"{policy}.offline_share_mean"))
        last = rows[-1]
        table.append((policy, "income over the run (all sources)", income(last),
                      f"{policy}.income"))
        table.append((policy, "attacks met", last["attacks_met"], f"{policy}.attacks_met"))
        table.append((policy, "attacks won", last["attacks_won"], f"{policy}.attacks_won"))
        for weapon, (met, won) in sorted(attacks_by_weapon(rows).items()):
            table.append((policy, f"share of attacks won with weapon level {weapon}",
                          won / met, f"{policy}.weapon{weapon}.won_share"))
    cost = neglect_cost(series)
    if cost:
        day, casual, neglect = cost
        table.append(("neglect", f"income by day {day}, casual", casual, "cost.casual"))
        table.append(("neglect", f"income by day {day}, neglect", neglect, "cost.neglect"))
        table.append(("neglect", f"neglect's shortfall by day {day}", casual - neglect,
                      "cost.shortfall"))
    return table


# In a comparison each policy keeps its colour and each sheet has its own line and marker.
RUN_STYLES = [("-", "o", "."), ("--", "s", "x")]


def policies_of(runs):
    """Every policy in any of the runs, in the report's order."""
    seen = []
    for _, series in runs:
        seen += [p for p in series if p not in seen]
    known = [p for p in POLICY_ORDER if p in seen]
    return known + [p for p in seen if p not in known]


def draw(runs, plt):
    """{file name: (title, figure)} for every chart the runs can give. `runs` is a list of
    (label, series); a single report is one run whose label is None."""
    charts = {}
    colours = {policy: f"C{i}" for i, policy in enumerate(policies_of(runs))}

    def each():
        for index, (label, series) in enumerate(runs):
            line, marker, dot = RUN_STYLES[index % len(RUN_STYLES)]
            for policy, rows in series.items():
                name = policy if label is None else f"{policy}, {label}"
                yield rows, name, dict(color=colours[policy], linestyle=line), marker, dot

    fig, (raft, net) = plt.subplots(2, 1, sharex=True, figsize=(8, 6))
    for rows, name, style, _, _ in each():
        x = [days(r) for r in rows]
        raft.step(x, [r["raft_level"] for r in rows], where="post", label=name, **style)
        net.step(x, [r["net_level"] for r in rows], where="post", label=name, **style)
    raft.set_ylabel("raft level")
    net.set_ylabel("catch-net level")
    net.set_xlabel("days")
    raft.legend()
    charts["levels.png"] = ("Raft and catch-net level over days", fig)

    fig, (earn, price) = plt.subplots(2, 1, sharex=True, figsize=(8, 6))
    for rows, name, style, _, dot in each():
        minutes = [(a, b) for a, b in zip(rows, rows[1:])
                   if a["kind"] == b["kind"] == "minute" and a["visit"] == b["visit"]]
        earn.plot([days(b) for _, b in minutes],
                  [income(b) - income(a) for a, b in minutes], dot, label=name,
                  color=style["color"])
        price.step([days(r) for r in rows],
                   [r["raft_price_wood"] + r["raft_price_plastic"] + r["raft_price_metal"]
                    for r in rows], where="post", label=name, **style)
    earn.set_ylabel("income per play minute")
    price.set_ylabel("next raft price (all materials)")
    price.set_xlabel("days")
    earn.legend()
    charts["income_price.png"] = ("Income per minute against the next price", fig)

    fig, (played, calendar) = plt.subplots(1, 2, figsize=(10, 4))
    for rows, name, style, marker, _ in each():
        times = sorted(level_times(rows).items())
        levels = [level for level, _ in times]
        played.plot(levels, [m / 60.0 for _, (m, _) in times], marker=marker, label=name,
                    **style)
        calendar.plot(levels, [d for _, (_, d) in times], marker=marker, label=name, **style)
    played.set_xlabel("raft level")
    played.set_ylabel("play hours to reach it")
    calendar.set_xlabel("raft level")
    calendar.set_ylabel("calendar days to reach it")
    played.legend()
    charts["raft_times.png"] = ("Time to each raft level", fig)

    fig, ax = plt.subplots(figsize=(8 if len(runs) == 1 else 10, 4))
    bars = [(rows, name) for rows, name, _, _, _ in each()]
    names = [name.replace(", ", "\n") for _, name in bars]
    bottom = [0.0] * len(bars)
    for column, label in SOURCES:
        shares = []
        for rows, _ in bars:
            total = income(rows[-1])
            shares.append(rows[-1][column] / total if total > 0 else 0.0)
        ax.bar(names, shares, bottom=bottom, label=label)
        bottom = [b + s for b, s in zip(bottom, shares)]
    ax.set_ylabel("share of income")
    ax.legend()
    charts["income_sources.png"] = ("Share of income by source", fig)

    if any("neglect" in series for _, series in runs):
        fig, ax = plt.subplots(figsize=(8, 4))
        for index, (label, series) in enumerate(runs):
            if "neglect" not in series:
                continue
            rows = series["neglect"]
            line = RUN_STYLES[index % len(RUN_STYLES)][0]
            suffix = "" if label is None else f", {label}"
            x = [days(r) for r in rows]
            ax.plot(x, [r["catch_penalty"] for r in rows], line, color="C3",
                    label="catch penalty" + suffix)
            ax.plot(x, [r["catch_bonus"] for r in rows], line, color="C2",
                    label="catch bonus" + suffix)
        ax.set_xlabel("days")
        ax.legend()
        charts["neglect_health.png"] = ("The neglected raft's health over time", fig)
    return charts


STYLE = ("<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
         "td,th{border:1px solid #999;padding:.2em .6em}td.n{text-align:right}</style>")


def page(series, charts, table):
    esc = html.escape
    out = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
           "<title>Balance report</title>", STYLE,
           "</head><body>", "<h1>Balance report</h1>",
           "<p>Policies: " + ", ".join(esc(p) for p in series) + "</p>",
           "<h2>Answers</h2>", "<table>",
           "<tr><th>policy</th><th>question</th><th>value</th></tr>"]
    for policy, question, value, key in table:
        out.append(f'<tr><td>{esc(policy)}</td><td>{esc(question)}</td>'
                   f'<td class="n" data-key="{esc(key)}">{fmt_number(value)}</td></tr>')
    out.append("</table>")
    out += chart_sections(charts)
    out.append("</body></html>")
    return "\n".join(out) + "\n"


def chart_sections(charts):
    esc = html.escape
    return [f'<h2>{esc(title)}</h2><img src="{esc(name)}" alt="{esc(title)}">'
            for name, (title, _) in charts.items()]


MISSING = "\u2014"


def ratio(a, b):
    """B/A, or None where it means nothing: a value missing or A nothing at all."""
    if a is None or b is None or a == 0:
        return None
    return b / a


def compared(table_a, table_b):
    """The two tables joined by key: (policy, question, A, B, B/A, key) in A's order, with a
    row only B has placed after the row B has before it (a level only B reached follows the
    levels both did). A question's wording (its day) is A's where both have it."""
    values_a = {key: value for _, _, value, key in table_a}
    values_b = {key: value for _, _, value, key in table_b}
    order = [(policy, question, key) for policy, question, _, key in table_a]
    at = {key: i for i, (_, _, key) in enumerate(order)}
    after = -1
    for policy, question, _, key in table_b:
        if key in at:
            after = at[key]
            continue
        after += 1
        order.insert(after, (policy, question, key))
        at = {k: i for i, (_, _, k) in enumerate(order)}
    rows = []
    for policy, question, key in order:
        a, b = values_a.get(key), values_b.get(key)
        rows.append((policy, question, a, b, ratio(a, b), key))
    return rows


def compare_page(labels, paths, runs, charts, rows):
    esc = html.escape
    label_a, label_b = labels
    out = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
           f"<title>Balance comparison: {esc(label_a)} and {esc(label_b)}</title>", STYLE,
           "</head><body>", "<h1>Balance comparison</h1>",
           f"<p>A: {esc(label_a)} (series in {esc(paths[0])}); "
           f"B: {esc(label_b)} (series in {esc(paths[1])})</p>",
           "<p>Policies: " + ", ".join(esc(p) for p in policies_of(runs)) + "</p>",
           "<h2>Answers</h2>", "<table>",
           f"<tr><th>policy</th><th>question</th><th>A: {esc(label_a)}</th>"
           f"<th>B: {esc(label_b)}</th><th>B/A</th></tr>"]

    def number(value, key):
        text = MISSING if value is None else fmt_number(value)
        return f'<td class="n" data-key="{esc(key)}">{text}</td>'

    for policy, question, a, b, r, key in rows:
        out.append(f"<tr><td>{esc(policy)}</td><td>{esc(question)}</td>" +
                   number(a, key + ".a") + number(b, key + ".b") +
                   number(None if r is None else float(r), key + ".ratio") + "</tr>")
    out.append("</table>")
    out += chart_sections(charts)
    out.append("</body></html>")
    return "\n".join(out) + "\n"


def load(folder):
    path = os.path.join(folder, "series.sqlite")
    if not os.path.isfile(path):
        fail(2, f"no series in '{folder}' (series.sqlite is missing)")
    series = read_series(path)
    if not series:
        fail(2, f"no policy table in '{path}'")
    return series


def import_pyplot():
    """pyplot, or None with the reason said; checked after the series so that a missing
    series is told apart from a missing library."""
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError as error:
        print(f"charts skipped: python3 cannot import matplotlib ({error})", file=sys.stderr)
        return None
    return plt


def fresh_file(folder, name):
    """A new file of our own in `folder` for `name` to be written under first, opened for
    writing in binary. Its name is made up afresh and created exclusively, so nothing planted
    in the folder beforehand (a link at NAME.part) is opened, let alone written through. It
    gets the mode a plain open would have given it."""
    fd, path = tempfile.mkstemp(prefix=name + ".", suffix=".part", dir=folder)
    try:
        mask = os.umask(0)
        os.umask(mask)
        os.fchmod(fd, 0o666 & ~mask)
        return path, os.fdopen(fd, "wb")
    except BaseException:
        os.close(fd)
        os.remove(path)
        raise


def write_report(folder, charts, text, plt):
    """The charts and the page into `folder`, each under a temporary name until all are."""
    written = []
    try:
        for name, (title, fig) in charts.items():
            temporary, out = fresh_file(folder, name)
            written.append((temporary, os.path.join(folder, name)))
            with out:
                # Each picture says what it shows, also when it is looked at away from the
                # page.
                fig.suptitle(title)
                fig.tight_layout()
                fig.savefig(out, format="png", dpi=80)
            plt.close(fig)
        temporary, out = fresh_file(folder, "index.html")
        written.append((temporary, os.path.join(folder, "index.html")))
        with out:
            out.write(text.encode("utf-8"))
        # The page goes last: while it is missing, the charts beside it are not a report.
        for temporary, final in written:
            os.replace(temporary, final)
    except OSError as error:
        for temporary, _ in written:
            try:
                os.remove(temporary)
            except OSError:
                pass
        fail(1, f"cannot write the report in '{folder}': {error}")
    return 0


def folder_label(folder):
    return os.path.basename(os.path.normpath(folder))


def main_compare(args):
    labels = None
    if len(args) == 6 and args[3] == "--labels":
        labels = (args[4], args[5])
    elif len(args) != 3:
        fail(2, "usage: balance_report.py --compare DIR_A DIR_B OUT [--labels LABEL_A LABEL_B]")
    folder_a, folder_b, out = args[:3]
    series_a, series_b = load(folder_a), load(folder_b)
    if labels is None:
        labels = (folder_label(folder_a), folder_label(folder_b))
    plt = import_pyplot()
    if plt is None:
        return 3
    try:
        os.makedirs(out, exist_ok=True)
    except OSError as error:
        fail(1, f"cannot write the report in '{out}': {error}")
    runs = [(labels[0], series_a), (labels[1], series_b)]
    charts = draw(runs, plt)
    rows = compared(answers(series_a), answers(series_b))
    text = compare_page(labels, (folder_a, folder_b), runs, charts, rows)
    return write_report(out, charts, text, plt)


def main(argv):
    if len(argv) >= 2 and argv[1] == "--compare":
        return main_compare(argv[2:])
    if len(argv) != 2:
        fail(2, "usage: balance_report.py DIR, or --compare DIR_A DIR_B OUT")
    folder = argv[1]
    series = load(folder)
    plt = import_pyplot()
    if plt is None:
        return 3
    charts = draw([(None, series)], plt)
    return write_report(folder, charts, page(series, charts, answers(series)), plt)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
