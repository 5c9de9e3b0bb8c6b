#!/usr/bin/env python3
"""Fills the column file_offset of the city table (data/cities.csv).

A city's lines of the prayer-time file are written on one fixed UTC offset, kept in the table so
that the generator and the program agree on it without asking any tz database; the program moves
the times onto the clock the city's zone shows on each date. The value chosen is the city's winter
clock: the lower of the offsets its zone shows at 12:00 on 15 January and 15 July 2028, under the
tz database of the machine this runs on (glibc, through TZ; TZDIR points at another database).
Any fixed value is right as long as the generator and the program read the same one; the winter
clock only keeps the moves small and rare.

Only empty cells are filled, so a value once committed stays; --all computes every row again.
The table's other text is written back as it stands.

    tools/prayertimes/file_offsets.py [--all] [data/cities.csv]
"""

import argparse
import csv
import io
import os
import sys
import time

COLUMN = "file_offset"


def winter_offset(zone):
    offsets = []
    os.environ["TZ"] = ":" + zone
    time.tzset()
    for month in (1, 7):
        # mktime reads the wall clock on the zone's own clock; tm_isdst -1 lets the zone decide.
        at = time.mktime((2028, month, 15, 12, 0, 0, 0, 0, -1))
        offsets.append(time.localtime(at).tm_gmtoff)
    return min(offsets)


def formatted(seconds):
    sign = "-" if seconds < 0 else "+"
    minutes = abs(seconds) // 60
    return "%s%02d:%02d" % (sign, minutes // 60, minutes % 60)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("table", nargs="?", default=os.path.join(os.path.dirname(__file__), "../../data/cities.csv"))
    parser.add_argument("--all", action="store_true", help="compute every row, not only the empty cells")
    args = parser.parse_args()

    with open(args.table, newline="", encoding="ascii") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    zone_at = header.index("zone")
    if COLUMN not in header:
        # Right after the zone, the value it is derived from.
        header.insert(zone_at + 1, COLUMN)
        for row in rows[1:]:
            row.insert(zone_at + 1, "")
    at = header.index(COLUMN)
    for row in rows[1:]:
        if args.all or not row[at]:
            zone = row[zone_at]
            if not os.path.isfile(os.path.join(os.environ.get("TZDIR", "/usr/share/zoneinfo"), zone)):
                sys.exit("%s: unknown time zone %s" % (row[0], zone))
            row[at] = formatted(winter_offset(zone))

    out = io.StringIO()
    csv.writer(out, lineterminator="\n").writerows(rows)
    with open(args.table, "w", newline="", encoding="ascii") as f:
        f.write(out.getvalue())


if __name__ == "__main__":
    main()
