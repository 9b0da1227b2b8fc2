#!/usr/bin/env python3
"""Plays every shipped level with the autopilot over several seeds and reports how hard each one is.

    balance.py --game build/release/starflock [--seeds 3] [--jobs N] [--out build/balance] [--check]
               [--levels 1-5,9 | --chapter N] [--limit SECONDS]

Each run is `starflock --headless --bot --level N --seed S` with the power upgrades a player would have bought
by that level, until the level-complete panel shows or a time limit passes. The bot plays as a player would: after
a game over it takes the continue it is offered, else it starts the level again. Per level it reports the win rate
(cleared within the limit), the flawless rate (cleared without a death), the median and worst clear time, deaths,
the hits that destroyed the ship and what dealt them (an enemy's body in a dive or flight, an aimed shot, missile
or boss projectile, a falling drop), continues, bombs, coins earned and how many runs got stuck (60 s of play in
which the attempt got no further: no later wave, no kill in the furthest wave, no new boss damage).
Writes a table to the terminal, balance.csv and a difficulty curve, balance.png, into the output folder.
With --check (one seed by default) it exits 1 when a level is not cleared or gets stuck.
"""
import argparse
import concurrent.futures
import csv
import json
import os
import pathlib
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
STUCK_FRAMES = 60 * 60  # a minute of frames without progress


def levels(assets):
    found = []
    for p in (assets / "Maps").glob("Map*.json"):
        m = re.fullmatch(r"Map(\d+)\.json", p.name)
        if m:
            found.append(int(m.group(1)))
    return sorted(found)


def chapters(assets, numbers):
    """Level numbers by chapter: a chapter runs up to and including its boss level."""
    out, current = [], []
    for n in numbers:
        current.append(n)
        try:
            boss = json.loads((assets / "Maps" / f"Map{n}.json").read_text()).get("haveBoss", False)
        except (OSError, ValueError):
            boss = False
        if boss is True:
            out.append(current)
            current = []
    if current:
        out.append(current)
    return out


def upgrades(level):
    """The power levels a player has bought by this level: one every three levels."""
    return {"power": min(10, 1 + (level - 1) // 3), "maxpower": min(5, (level - 1) // 6)}


def run(game, assets, level, seed, limit, work):
    prefs = work / f"prefs_{level}_{seed}.json"
    dump = work / f"dump_{level}_{seed}.json"
    script = work / "until_complete.txt"
    prefs.write_text(json.dumps(upgrades(level)))
    cmd = [str(game), "--headless", "--bot", "--level", str(level), "--seed", str(seed), "--prefs", str(prefs),
           "--assets", str(assets), "--script", str(script), "--dump", str(dump)]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=limit * 4 + 120)
    if not dump.exists():
        return {"level": level, "seed": seed, "error": (proc.stderr or "no dump written").strip()[-300:]}
    d = json.loads(dump.read_text())
    bot = d.get("bot", {})
    cleared = bool(d.get("panels", {}).get("complete"))
    return {
        "level": level,
        "seed": seed,
        "cleared": cleared,
        "seconds": d.get("frame", 0) / 60.0,
        "deaths": bot.get("deaths", 0),
        "continues": bot.get("continues", 0),
        "bombs": bot.get("bombs", 0),
        "hits": bot.get("hits", 0),
        "dives": bot.get("diveHits", 0),
        "shots": bot.get("shotHits", 0),
        "drops": bot.get("dropHits", 0),
        "coins": d.get("complete", {}).get("coin", 0) if cleared else 0,
        "stuck": bot.get("quietFrames", 0) >= STUCK_FRAMES,
        "wave": f'{d.get("loader", {}).get("currentWave", 0)}/{d.get("loader", {}).get("countWave", 0)}',
    }


def summarise(rows, level):
    runs = [r for r in rows if r["level"] == level and "error" not in r]
    errors = [r for r in rows if r["level"] == level and "error" in r]
    cleared = [r for r in runs if r["cleared"]]
    times = sorted(r["seconds"] for r in cleared)
    n = max(1, len(runs))
    return {
        "level": level,
        "runs": len(runs),
        "errors": len(errors),
        "win_rate": 100.0 * len(cleared) / n,
        "flawless_rate": 100.0 * sum(1 for r in cleared if r["deaths"] == 0) / n,
        "median_s": statistics.median(times) if times else 0.0,
        "worst_s": times[-1] if times else 0.0,
        **{k: sum(r[k] for r in runs) / n for k in ("deaths", "hits", "dives", "shots", "drops", "continues", "bombs")},
        "coins": statistics.median([r["coins"] for r in cleared]) if cleared else 0,
        "stuck": sum(1 for r in runs if r["stuck"]),
    }


# ---- A small PNG plot, without any plotting library

# A 5 x 7 pixel font for the chart's labels: each glyph is seven rows of five bits, the top row first.
FONT = {
    "0": (14, 17, 19, 21, 25, 17, 14), "1": (4, 12, 4, 4, 4, 4, 14), "2": (14, 17, 1, 2, 4, 8, 31),
    "3": (31, 2, 4, 2, 1, 17, 14), "4": (2, 6, 10, 18, 31, 2, 2), "5": (31, 16, 30, 1, 1, 17, 14),
    "6": (6, 8, 16, 30, 17, 17, 14), "7": (31, 1, 2, 4, 8, 8, 8), "8": (14, 17, 17, 14, 17, 17, 14),
    "9": (14, 17, 17, 15, 1, 2, 12), "A": (14, 17, 17, 31, 17, 17, 17), "B": (30, 17, 17, 30, 17, 17, 30),
    "C": (14, 17, 16, 16, 16, 17, 14), "D": (28, 18, 17, 17, 17, 18, 28), "E": (31, 16, 16, 30, 16, 16, 31),
    "F": (31, 16, 16, 30, 16, 16, 16), "G": (14, 17, 16, 23, 17, 17, 15), "H": (17, 17, 17, 31, 17, 17, 17),
    "I": (14, 4, 4, 4, 4, 4, 14), "J": (7, 2, 2, 2, 2, 18, 12), "K": (17, 18, 20, 24, 20, 18, 17),
    "L": (16, 16, 16, 16, 16, 16, 31), "M": (17, 27, 21, 21, 17, 17, 17), "N": (17, 17, 25, 21, 19, 17, 17),
    "O": (14, 17, 17, 17, 17, 17, 14), "P": (30, 17, 17, 30, 16, 16, 16), "Q": (14, 17, 17, 17, 21, 18, 13),
    "R": (30, 17, 17, 30, 20, 18, 17), "S": (15, 16, 16, 14, 1, 1, 30), "T": (31, 4, 4, 4, 4, 4, 4),
    "U": (17, 17, 17, 17, 17, 17, 14), "V": (17, 17, 17, 17, 17, 10, 4), "W": (17, 17, 17, 21, 21, 21, 10),
    "X": (17, 17, 10, 4, 10, 17, 17), "Y": (17, 17, 10, 4, 4, 4, 4), "Z": (31, 1, 2, 4, 8, 16, 31),
    "%": (24, 25, 2, 4, 8, 19, 3), "(": (2, 4, 8, 8, 8, 4, 2), ")": (8, 4, 2, 2, 2, 4, 8),
    "/": (1, 1, 2, 4, 8, 16, 16), "-": (0, 0, 0, 31, 0, 0, 0), ",": (0, 0, 0, 0, 12, 4, 8),
    ":": (0, 12, 12, 0, 12, 12, 0), ".": (0, 0, 0, 0, 0, 12, 12), " ": (0,) * 7,
}


class Canvas:
    def __init__(self, w, h, bg=(250, 250, 252)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(bg) * (w * h))

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, min(y0, y1)), min(self.h, max(y0, y1) + 1)):
            for x in range(max(0, min(x0, x1)), min(self.w, max(x0, x1) + 1)):
                self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=2):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            self.rect(x - width // 2, y - width // 2, x + width // 2, y + width // 2, c)

    @staticmethod
    def text_width(s, scale=1):
        return max(0, len(s) * 6 * scale - scale)

    def text(self, x, y, s, c, scale=1, align="left"):
        """Writes s with its top at y; align says whether x is its left end, centre or right end."""
        x -= {"left": 0, "centre": self.text_width(s, scale) // 2, "right": self.text_width(s, scale)}[align]
        for ch in s.upper():
            for row, bits in enumerate(FONT.get(ch, FONT[" "])):
                for col in range(5):
                    if bits >> (4 - col) & 1:
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale - 1,
                                  y + (row + 1) * scale - 1, c)
            x += 6 * scale

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        pathlib.Path(path).write_bytes(png)


def time_scale(longest):
    """The seconds axis: a round top a little above the longest time, and its tick step (at most eight ticks)."""
    for step in (10, 20, 30, 60, 120, 300, 600, 1200):
        if longest * 1.08 <= step * 8:
            break
    top = step * max(1, -(-longest * 1.08 // step))
    return top, step


def plot(summary, path):
    """Bars: median clear time per level against the seconds axis on the left (worst as a thin mark above);
    lines: win rate (green) and flawless rate (grey) against the percent axis on the right."""
    w, h = 960, 460
    left, right, top_pad, bottom = 64, 56, 56, 52
    ink, faint = (50, 54, 70), (120, 124, 140)
    c = Canvas(w, h)
    c.rect(left, top_pad, w - right, h - bottom, (236, 238, 244))
    plot_h = h - bottom - top_pad
    top, step = time_scale(max([s["worst_s"] for s in summary] + [s["median_s"] for s in summary] + [1.0]))

    def y_of_time(t):
        return round(h - bottom - t / top * plot_h)

    def y_of_rate(r):
        return round(h - bottom - r / 100 * plot_h)

    t = 0
    while t <= top:
        y = y_of_time(t)
        if 0 < t < top:
            c.line(left, y, w - right, y, (210, 214, 224), 1)
        c.rect(left - 5, y, left - 1, y, ink)
        c.text(left - 11, y - 3, f"{t:g}", ink, align="right")
        t += step
    for r in (0, 25, 50, 75, 100):
        y = y_of_rate(r)
        c.rect(w - right + 1, y, w - right + 5, y, ink)
        c.text(w - right + 11, y - 3, f"{r}", ink)
    c.text(left, 10, "DIFFICULTY CURVE", ink, scale=2)
    c.text(left - 8, top_pad - 18, "CLEAR TIME (S)", ink, align="left")
    c.text(w - right + 8, top_pad - 18, "WIN %", ink, align="right")
    legend = [((90, 140, 220), "MEDIAN CLEAR"), ((230, 120, 80), "MEDIAN, NOT ALWAYS WON"), ((40, 60, 120), "WORST"),
              ((40, 170, 90), "WIN %"), ((150, 150, 160), "FLAWLESS %")]
    x = w - right
    for colour, label in reversed(legend):
        x -= c.text_width(label) + 26
        c.rect(x, 14, x + 11, 22, colour)
        c.text(x + 16, 15, label, faint)
    c.text((left + w - right) // 2, h - 18, "LEVEL", ink, scale=1, align="centre")
    if not summary:
        c.save(path)
        return
    slot = (w - left - right) / len(summary)
    label_every = 1 if slot >= 16 else 5
    for i, s in enumerate(summary):
        x0 = round(left + i * slot + slot * 0.2)
        x1 = round(left + (i + 1) * slot - slot * 0.2)
        c.rect(x0, y_of_time(s["median_s"]), x1, h - bottom, (90, 140, 220) if s["win_rate"] >= 100 else (230, 120, 80))
        yw = y_of_time(s["worst_s"])
        c.rect(x0, yw - 1, x1, yw + 1, (40, 60, 120))
        if i % label_every == 0 or s["level"] % 5 == 0:
            c.text(round(left + (i + 0.5) * slot), h - bottom + 6, str(s["level"]), ink, align="centre")
    for key, colour, dot in (("flawless_rate", (150, 150, 160), (110, 110, 120)),
                             ("win_rate", (40, 170, 90), (20, 120, 60))):
        points = [(round(left + (i + 0.5) * slot), y_of_rate(s[key])) for i, s in enumerate(summary)]
        for a, b in zip(points, points[1:]):
            c.line(a[0], a[1], b[0], b[1], colour, 3)
        for x, y in points:
            c.rect(x - 3, y - 3, x + 3, y + 3, dot)
    c.save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", default=str(ROOT / "assets"))
    ap.add_argument("--seeds", type=int, default=None)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--limit", type=int, default=600, help="seconds of play before a run counts as not cleared")
    ap.add_argument("--out", default=str(ROOT / "build" / "balance"))
    ap.add_argument("--check", action="store_true", help="exit 1 when a level is not cleared or gets stuck")
    ap.add_argument("--levels", default="", help="e.g. 1-5,9 (default: every shipped level)")
    ap.add_argument("--chapter", type=int, default=0, help="only the levels of chapter N (from 1)")
    ap.add_argument("--skip", default="", help="levels left out, e.g. 10,15")
    args = ap.parse_args()
    seeds = args.seeds or (1 if args.check else 3)
    all_levels = levels(pathlib.Path(args.assets))
    if args.chapter:
        parts = chapters(pathlib.Path(args.assets), all_levels)
        if not 1 <= args.chapter <= len(parts):
            print(f"balance: --chapter {args.chapter}: the set has chapters 1 to {len(parts)}", file=sys.stderr)
            return 2
        all_levels = parts[args.chapter - 1]
    skipped = {int(n) for n in args.skip.split(",") if n.strip()}
    all_levels = [n for n in all_levels if n not in skipped]
    if args.levels:
        wanted = set()
        for part in args.levels.split(","):
            a, _, b = part.partition("-")
            wanted.update(range(int(a), int(b or a) + 1))
        all_levels = [n for n in all_levels if n in wanted]
    if not all_levels:
        print(f"balance: no levels found in {args.assets}/Maps", file=sys.stderr)
        return 2
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="starflock-balance-") as tmp:
        work = pathlib.Path(tmp)
        (work / "until_complete.txt").write_text(f"until panels.complete == true {args.limit}\n")
        jobs = [(n, s) for n in all_levels for s in range(1, seeds + 1)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            rows = list(pool.map(lambda j: run(args.game, args.assets, j[0], j[1], args.limit, work), jobs))
    summary = [summarise(rows, n) for n in all_levels]

    head = (f'{"level":>5} {"win%":>5} {"flawless%":>9} {"median s":>9} {"worst s":>8} {"deaths":>7} {"hits":>5} '
            f'{"dives":>6} {"shots":>6} {"drops":>6} {"cont":>5} {"bombs":>6} {"coins":>6} {"stuck":>6}')
    print(head)
    for s in summary:
        print(f'{s["level"]:>5} {s["win_rate"]:>5.0f} {s["flawless_rate"]:>9.0f} {s["median_s"]:>9.1f} '
              f'{s["worst_s"]:>8.1f} {s["deaths"]:>7.1f} {s["hits"]:>5.1f} {s["dives"]:>6.1f} {s["shots"]:>6.1f} '
              f'{s["drops"]:>6.1f} {s["continues"]:>5.1f} {s["bombs"]:>6.1f} {s["coins"]:>6} {s["stuck"]:>6}')
    with open(out / "balance.csv", "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=list(summary[0].keys()))
        w.writeheader()
        w.writerows(summary)
    with open(out / "balance_runs.csv", "w", newline="") as f:
        keys = ["level", "seed", "cleared", "seconds", "deaths", "hits", "dives", "shots", "drops", "continues", "bombs",
                "coins", "stuck", "wave", "error"]
        w = csv.DictWriter(f, fieldnames=keys)
        w.writeheader()
        w.writerows(rows)
    plot(summary, out / "balance.png")
    print(f"balance: {len(rows)} runs; table in {out / 'balance.csv'}, curve in {out / 'balance.png'}")

    failed = [s for s in summary if s["win_rate"] < 100 or s["stuck"] or s["errors"]]
    for r in rows:
        if "error" in r:
            print(f'balance: level {r["level"]} seed {r["seed"]}: {r["error"]}', file=sys.stderr)
    if args.check and failed:
        for s in failed:
            why = "got stuck" if s["stuck"] else "could not start" if s["errors"] else "was not cleared"
            print(f'balance: Map{s["level"]} {why} by the autopilot within {args.limit} s', file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
