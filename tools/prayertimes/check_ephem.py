#!/usr/bin/python3
"""Checks every time of the prayer-time file against an independent reference.

The reference is PyEphem (Debian's python3-ephem) for the sun, under the same rules as
the generator: the sun's centre at the dawn and sunset-prayer depressions and at 50'
below the horizon for sunrise, noon at the transit, no refraction beyond those 50';
every line of a city on the fixed UTC offset of its column file_offset in the city
table, whatever any tz database says (the rule the program corrects from,
src/occasions/PrayerFileClock.h); where the sun does not rise or set,
the whole day at 48.5 degrees of the same hemisphere; dawn never earlier and the sunset
prayer never later than the middle of the night; sunrise cut down to its minute, the
other times rounded to the nearest.

A line serves the four years of the leap cycle 2025-2028: the reference is computed
for each of them (29 February for 2028 alone). The file must hold the mean of the
four years' times, each within one minute; the difference from each single year is
reported by latitude band, as the precision a user meets.

It also checks that the file holds the cities of the table in order, 366 lines each
in calendar order. Exit status 0 when every time is within one minute of the mean
and the layout is right, 1 otherwise.
"""

import argparse
import csv
import datetime
import math
import multiprocessing
import os
import sys
import re

import ephem

# As in src/occasions/PrayerFileClock.h.
CLOCK_YEAR = 2028
CYCLE = (2025, 2026, 2027, 2028)
FALLBACK_LATITUDE = 48.5
SUNRISE_ALTITUDE = -50.0 / 60.0
UTC = datetime.timezone.utc


def calendar_days():
    day = datetime.date(CLOCK_YEAR, 1, 1)
    while day.year == CLOCK_YEAR:
        yield day.month, day.day
        day += datetime.timedelta(days=1)


def is_leap(y):
    return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)


def file_offset(text):
    """Seconds east of UTC of "+hh:mm" or "-hh:mm"."""
    match = re.fullmatch(r"([+-])(\d\d):(\d\d)", text)
    if not match:
        raise ValueError("file offset %r is not +hh:mm or -hh:mm" % text)
    seconds = (int(match.group(2)) * 60 + int(match.group(3))) * 60
    return -seconds if match.group(1) == "-" else seconds


def altitude(obs, sun, t):
    obs.date = t
    sun.compute(obs)
    return math.degrees(sun.alt)


def crossing(obs, sun, transit, altitude_deg, rising):
    """The rising or setting of the sun's centre through `altitude_deg` in the solar
    day of `transit` (ephem days), or None when the sun does not reach it between
    the lower and the upper transit."""
    transit = ephem.Date(transit)
    if rising:
        low = float(obs.previous_antitransit(sun, start=transit))
    else:
        low = float(obs.next_antitransit(sun, start=transit))
    alt_low = altitude(obs, sun, low)
    alt_high = altitude(obs, sun, transit)
    if not alt_low < altitude_deg < alt_high:
        return None
    if altitude_deg - alt_low > 1.0 and alt_high - altitude_deg > 1.0:
        obs.horizon = math.radians(altitude_deg)
        if rising:
            return float(obs.previous_rising(sun, start=transit, use_center=True))
        return float(obs.next_setting(sun, start=transit, use_center=True))
    # Near a grazing crossing PyEphem's own search can loop for ever; the altitude
    # is monotonic between the two transits, so close in on it there.
    a, fa = low, alt_low - altitude_deg
    b, fb = float(transit), alt_high - altitude_deg
    side = 0
    for _ in range(100):
        c = b - fb * (b - a) / (fb - fa)
        fc = altitude(obs, sun, c) - altitude_deg
        if abs(fc) < 1e-7 or abs(b - a) < 1e-7:
            return c
        if (fc < 0) == (fa < 0):
            a, fa = c, fc
            if side == -1:
                fb /= 2
            side = -1
        else:
            b, fb = c, fc
            if side == 1:
                fa /= 2
            side = 1
    return c


def local_midnight(year, month, day, offset):
    """The city's midnight that begins the local date, in ephem days (UT)."""
    return float(ephem.Date(datetime.datetime(year, month, day) - datetime.timedelta(seconds=offset)))


def reference_day(lat, lon, year, month, day, offset, dawn_angle, maghrib_angle):
    """Dawn, sunrise, noon and sunset prayer in ephem days (UT), of the solar day whose
    transit falls between the city's local midnight of that date and the next: across
    the date line the clock's date is not the UT date of the same number."""
    sun = ephem.Sun()
    obs = ephem.Observer()
    obs.lon = math.radians(lon)
    obs.elevation = 0
    obs.pressure = 0
    start = local_midnight(year, month, day, offset)

    def at_latitude(phi):
        obs.lat = math.radians(phi)
        obs.date = start
        transit = float(obs.next_transit(sun, start=start))
        if not start <= transit < start + 1:
            raise ValueError("no transit on %02d/%02d at longitude %s" % (day, month, lon))
        # Each crossing is searched in the solar day of the local date's transit, from
        # the lower transit before it (morning) or after it (evening).
        sunrise = crossing(obs, sun, transit, SUNRISE_ALTITUDE, True)
        sunset = crossing(obs, sun, transit, SUNRISE_ALTITUDE, False)
        return float(transit), sunrise, sunset

    # PyEphem's meridian is undefined at the pole itself, where the sun keeps its
    # altitude through the day anyway.
    if abs(lat) > 89.999:
        noon, sunrise, sunset = None, None, None
    else:
        noon, sunrise, sunset = at_latitude(lat)
    phi = lat
    if sunrise is None or sunset is None:
        phi = math.copysign(FALLBACK_LATITUDE, lat)
        noon, sunrise, sunset = at_latitude(phi)
    obs.lat = math.radians(phi)
    middle = (sunrise + sunset) / 2
    dawn = crossing(obs, sun, ephem.Date(noon), -dawn_angle, True)
    if dawn is None or dawn < middle - 0.5:
        dawn = middle - 0.5
    maghrib = crossing(obs, sun, ephem.Date(noon), -maghrib_angle, False)
    if maghrib is None or maghrib > middle + 0.5:
        maghrib = middle + 0.5
    return dawn, sunrise, noon, maghrib


def day_minutes(t, year, month, day, offset):
    """Minutes after local midnight, unrounded."""
    midnight = float(ephem.Date(datetime.datetime(year, month, day)))
    return (t - midnight) * 1440.0 + offset / 60.0


def shown_minutes(minutes, cut):
    """As the file shows them (before the 12-hour fold)."""
    return int(math.floor(minutes + (0.0 if cut else 0.5))) % 1440


def cycle_mean(values):
    """Mean of minutes of the day; the middle of the night may fall either side of midnight."""
    first = values[0]
    return sum(v - 1440.0 * round((v - first) / 1440.0) for v in values) / len(values)


# Latitude bands of the report (absolute latitude, lower bound included).
BANDS = ((0, 30), (30, 40), (40, 45), (45, 50), (50, 55), (55, 60), (60, 91))


def band_of(lat):
    for low, high in BANDS:
        if low <= abs(lat) < high:
            return (low, high)
    return BANDS[-1]


# The places whose clock keeps the date of the other side of the date line: the UT
# date of the same number is the day before (or after) theirs.
DATE_LINE_CITIES = ("SAMOA-Apia", "TOKELAU-Nukunono", "TONGA-Tongatapu", "WALLIS FUTUNA-Matautu")
# Two ephemerides of the same day put a time on the other side of a minute's rounding
# edge a few times a year; a city whose times are a minute off far more often is
# computed for another day (a day of the sun moves them by up to half a minute or so).
MAX_SHARE_ONE_MINUTE_OFF = 0.02


def check_city(job):
    name, lat, lon, offset, lines, opts = job
    period = 720 if opts["clock"] == 12 else 1440
    problems = []
    diffs = []          # against the mean of the cycle
    worst = (0, "")
    by_year = {}        # year -> worst difference from that year's own times, with where
    for i, (month, day) in enumerate(calendar_days()):
        key = "%02d/%02d" % (day, month)
        if i >= len(lines):
            problems.append("%s: no line for %s" % (name, key))
            continue
        line = lines[i]
        prefix = name + "."
        record = line[len(prefix):]
        if not line.startswith(prefix) or record[27:] != key:
            problems.append("%s: line %d is %r, expected the key %s" % (name, i + 1, line, key))
            continue
        try:
            shown = [int(record[k * 7:k * 7 + 2]) * 60 + int(record[k * 7 + 3:k * 7 + 5]) for k in range(4)]
        except ValueError:
            problems.append("%s: bad times in %r" % (name, line))
            continue
        years = [y for y in CYCLE if not (month == 2 and day == 29 and not is_leap(y))]
        per_year = []
        for y in years:
            ref = reference_day(lat, lon, y, month, day, offset, opts["dawn"], opts["maghrib"])
            per_year.append([day_minutes(ref[k], y, month, day, offset) for k in range(4)])
        for k in range(4):
            want = shown_minutes(cycle_mean([m[k] for m in per_year]), cut=(k == 1)) % period
            got = shown[k] % period
            d = abs(want - got)
            d = min(d, period - d)
            diffs.append(d)
            if d > worst[0]:
                worst = (d, "%s %s %s: file %s, reference %02d:%02d" % (
                    name, key, ("dawn", "sunrise", "noon", "sunset prayer")[k],
                    record[k * 7:k * 7 + 5], want // 60, want % 60))
            for y, m in zip(years, per_year):
                own = shown_minutes(m[k], cut=(k == 1)) % period
                e = abs(own - got)
                e = min(e, period - e)
                which = (y, k == 0)
                if e > by_year.get(which, (-1, ""))[0]:
                    by_year[which] = (e, "%s %s/%d %s" % (name, key, y, ("dawn", "sunrise", "noon", "sunset prayer")[k]))
    if len(lines) > 366:
        problems.append("%s: %d lines, expected 366" % (name, len(lines)))
    one = sum(1 for d in diffs if d == 1)
    if diffs and one > MAX_SHARE_ONE_MINUTE_OFF * len(diffs):
        problems.append("%s: %d of %d times a minute off: the sun of another day?" % (name, one, len(diffs)))
    return diffs, worst, problems, name, band_of(lat), by_year


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cities", default=os.path.join(here, "..", "..", "data", "cities.csv"))
    parser.add_argument("--file", required=True, help="the generated txtCountry.txt")
    parser.add_argument("--dawn-angle", type=float, default=16.0)
    parser.add_argument("--maghrib-angle", type=float, default=4.0)
    parser.add_argument("--clock", type=int, choices=(12, 24), default=12)
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args()
    opts = {"clock": args.clock, "dawn": args.dawn_angle, "maghrib": args.maghrib_angle}

    with open(args.cities, newline="", encoding="ascii") as f:
        cities = [(r["name"], float(r["lat"]), float(r["lon"]), file_offset(r["file_offset"])) for r in csv.DictReader(f)]
    with open(args.file, "rb") as f:
        data = f.read()
    problems = []
    if not data.endswith(b"\r\n"):
        problems.append("the file does not end in CR LF")
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        text = data.decode("ascii", "replace")
        problems.append("the file is not plain ASCII")
    lines = text.split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    if any("\r" in l or "\n" in l for l in lines):
        problems.append("a line end other than CR LF")
    if len(lines) != 366 * len(cities):
        problems.append("%d lines, expected %d" % (len(lines), 366 * len(cities)))

    jobs = [(n, la, lo, z, lines[i * 366:(i + 1) * 366], opts) for i, (n, la, lo, z) in enumerate(cities)]
    # It takes from one minute to several: it says how far it has come as it goes, a tenth at a time.
    print("checking the times of %d cities for %d-%d against PyEphem on %d processes"
          % (len(cities), CYCLE[0], CYCLE[-1], max(1, args.jobs)), flush=True)
    results = []
    step = max(1, len(jobs) // 10)
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        for result in pool.imap(check_city, jobs):
            results.append(result)
            if len(results) % step == 0 or len(results) == len(jobs):
                print("  %d of %d cities checked (%s)" % (len(results), len(jobs), result[3]), flush=True)

    diffs = [d for r in results for d in r[0]]
    worst = max((r[1] for r in results), key=lambda w: w[0])
    for r in results:
        problems.extend(r[2])
    # Every day of the cities across the date line, by name, whatever else changes.
    checked = {r[3]: len(r[0]) for r in results}
    for name in DATE_LINE_CITIES:
        if checked.get(name) != 366 * 4:
            problems.append("%s: %s of its %d times checked" % (name, checked.get(name, 0), 366 * 4))
    over = sum(1 for d in diffs if d > 1)
    one = sum(1 for d in diffs if d == 1)
    print("times compared: %d (%d cities x 366 days x 4)" % (len(diffs), len(cities)))
    print("maximum difference: %d minute(s)" % (max(diffs) if diffs else 0))
    print("times 1 minute off: %d" % one)
    print("times more than 1 minute off: %d" % over)
    if worst[0]:
        print("largest: " + worst[1])
    # The precision a user meets in each year of the cycle, by latitude band; dawn apart, since near
    # the weeks where the sun stops reaching its depression it moves by many minutes a day.
    for dawn, title in ((False, "sunrise, noon and sunset prayer"), (True, "dawn")):
        print("worst difference of %s from the year's own times, by latitude band (minutes):" % title)
        print("  band      cities  " + "  ".join("%-5d" % y for y in CYCLE) + "  where")
        for band in BANDS:
            rows = [r for r in results if r[4] == band]
            if not rows:
                continue
            cells = []
            where = (-1, "")
            for y in CYCLE:
                w = max((r[5].get((y, dawn), (0, "")) for r in rows), key=lambda e: e[0])
                cells.append("%-5d" % w[0])
                if w[0] > where[0]:
                    where = w
            print("  %2d-%-2d deg %6d  %s  %s" % (band[0], min(band[1], 90), len(rows), "  ".join(cells), where[1]))
    for p in problems[:20]:
        print("problem: " + p)
    if len(problems) > 20:
        print("problem: ... %d problems in all" % len(problems))
    ok = not problems and over == 0 and diffs
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
