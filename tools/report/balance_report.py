#!/usr/bin/env python3
"""Charts and one page of answers from an autoplay's DIR/series.sqlite.

    python3 balance_report.py DIR

Writes DIR/index.html and its PNG charts. Every file goes under a temporary name first and
is renamed only once all of them are written, so a failed run leaves no page that looks
complete. Exit codes: 0 written, 1 a failed write, 2 no series in DIR, 3 matplotlib missing.
"""

import html
import os
import sqlite3
import sys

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
    """{raft level: (play minutes, calendar days)} for each level reached above the first."""
    times = {}
    first = rows[0]["raft_level"]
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
        for level, (minutes, day) in sorted(level_times(rows).items()):
            table.append((policy, f"raft level {level}: play minutes", minutes,
                          f"{policy}.raft{level}.minutes"))
            table.append((policy, f"raft level {level}: calendar days", day,
                          f"{policy}.raft{level}.days"))
        if not level_times(rows):
            table.append((policy, "raft levels reached", 0, f"{policy}.raft.none"))
        table.append((policy, "longest wait for an upgrade (play minutes)", longest_wait(rows),
                      f"{policy}.longest_wait"))
        day, share = last_day_offline_share(rows)
        table.append((policy, f"share of day {day}'s income from time away", share,
                      f"{policy}.offline_share"))
        last = rows[-1]
        table.append((policy, "attacks met", last["attacks_met"], f"{policy}.attacks_met"))
        table.append((policy, "attacks won", last["attacks_won"], f"{policy}.attacks_won"))
    cost = neglect_cost(series)
    if cost:
        day, casual, neglect = cost
        table.append(("neglect", f"income by day {day}, casual", casual, "cost.casual"))
        table.append(("neglect", f"income by day {day}, neglect", neglect, "cost.neglect"))
        table.append(("neglect", f"neglect's shortfall by day {day}", casual - neglect,
                      "cost.shortfall"))
    return table


def draw(series, plt):
    """{file name: (title, figure)} for every chart the series can give."""
    charts = {}

    fig, (raft, net) = plt.subplots(2, 1, sharex=True, figsize=(8, 6))
    for policy, rows in series.items():
        x = [days(r) for r in rows]
        raft.step(x, [r["raft_level"] for r in rows], where="post", label=policy)
        net.step(x, [r["net_level"] for r in rows], where="post", label=policy)
    raft.set_ylabel("raft level")
    net.set_ylabel("catch-net level")
    net.set_xlabel("days")
    raft.legend()
    charts["levels.png"] = ("Raft and catch-net level over days", fig)

    fig, (earn, price) = plt.subplots(2, 1, sharex=True, figsize=(8, 6))
    for policy, rows in series.items():
        minutes = [(a, b) for a, b in zip(rows, rows[1:])
                   if a["kind"] == b["kind"] == "minute" and a["visit"] == b["visit"]]
        earn.plot([days(b) for _, b in minutes],
                  [income(b) - income(a) for a, b in minutes], ".", label=policy)
        price.step([days(r) for r in rows],
                   [r["raft_price_wood"] + r["raft_price_plastic"] + r["raft_price_metal"]
                    for r in rows], where="post", label=policy)
    earn.set_ylabel("income per play minute")
    price.set_ylabel("next raft price (all materials)")
    price.set_xlabel("days")
    earn.legend()
    charts["income_price.png"] = ("Income per minute against the next price", fig)

    fig, (played, calendar) = plt.subplots(1, 2, figsize=(10, 4))
    for policy, rows in series.items():
        times = sorted(level_times(rows).items())
        levels = [level for level, _ in times]
        played.plot(levels, [m / 60.0 for _, (m, _) in times], "o-", label=policy)
        calendar.plot(levels, [d for _, (_, d) in times], "o-", label=policy)
    played.set_xlabel("raft level")
    played.set_ylabel("play hours to reach it")
    calendar.set_xlabel("raft level")
    calendar.set_ylabel("calendar days to reach it")
    played.legend()
    charts["raft_times.png"] = ("Time to each raft level", fig)

    fig, ax = plt.subplots(figsize=(8, 4))
    names = list(series)
    bottom = [0.0] * len(names)
    for column, label in SOURCES:
        shares = []
        for policy in names:
            total = income(series[policy][-1])
            shares.append(series[policy][-1][column] / total if total > 0 else 0.0)
        ax.bar(names, shares, bottom=bottom, label=label)
        bottom = [b + s for b, s in zip(bottom, shares)]
    ax.set_ylabel("share of income")
    ax.legend()
    charts["income_sources.png"] = ("Share of income by source", fig)

    if "neglect" in series:
        rows = series["neglect"]
        fig, ax = plt.subplots(figsize=(8, 4))
        x = [days(r) for r in rows]
        ax.plot(x, [r["catch_penalty"] for r in rows], label="catch penalty")
        ax.plot(x, [r["catch_bonus"] for r in rows], label="catch bonus")
        ax.set_xlabel("days")
        ax.legend()
        charts["neglect_health.png"] = ("The neglected raft's health over time", fig)
    return charts


def page(series, charts, table):
    esc = html.escape
    out = ["<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
           "<title>Balance report</title>",
           "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
           "td,th{border:1px solid #999;padding:.2em .6em}td.n{text-align:right}</style>",
           "</head><body>", "<h1>Balance report</h1>",
           "<p>Policies: " + ", ".join(esc(p) for p in series) + "</p>",
           "<h2>Answers</h2>", "<table>",
           "<tr><th>policy</th><th>question</th><th>value</th></tr>"]
    for policy, question, value, key in table:
        out.append(f'<tr><td>{esc(policy)}</td><td>{esc(question)}</td>'
                   f'<td class="n" data-key="{esc(key)}">{fmt_number(value)}</td></tr>')
    out.append("</table>")
    for name, (title, _) in charts.items():
        out.append(f'<h2>{esc(title)}</h2><img src="{esc(name)}" alt="{esc(title)}">')
    out.append("</body></html>")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 2:
        fail(2, "usage: balance_report.py DIR")
    folder = argv[1]
    path = os.path.join(folder, "series.sqlite")
    if not os.path.isfile(path):
        fail(2, f"no series in '{folder}' (series.sqlite is missing)")
    series = read_series(path)
    if not series:
        fail(2, f"no policy table in '{path}'")

    # Checked after the series so a missing series is told apart from a missing library.
    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError as error:
        print(f"charts skipped: python3 cannot import matplotlib ({error})", file=sys.stderr)
        return 3

    written = []
    try:
        charts = draw(series, plt)
        for name, (title, fig) in charts.items():
            temporary = os.path.join(folder, name + ".part")
            written.append((temporary, os.path.join(folder, name)))
            # Each picture says what it shows, also when it is looked at away from the page.
            fig.suptitle(title)
            fig.tight_layout()
            fig.savefig(temporary, format="png", dpi=80)
            plt.close(fig)
        temporary = os.path.join(folder, "index.html.part")
        written.append((temporary, os.path.join(folder, "index.html")))
        with open(temporary, "w", encoding="utf-8") as out:
            out.write(page(series, charts, answers(series)))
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


if __name__ == "__main__":
    sys.exit(main(sys.argv))
