#!/usr/bin/env python3
"""The conversion as a user might script it instead, with Python's standard
csv module: one schedule row per game that is not a tie. Meant for
well-formed game logs.

    csv_module.py GAMELOG SCHEDULE
"""
import csv
import sys


def number_text(field):
    """The game number as the schedule writes it: up to 15 significant
    digits, no zero before the point."""
    text = format(float(field or 0), ".15G")
    if "." in text and "E" not in text:
        text = text.rstrip("0").rstrip(".")
    if text.startswith("0."):
        text = text[1:]
    return text


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: csv_module.py GAMELOG SCHEDULE")
    counter = 0
    with open(sys.argv[1], newline="", encoding="latin-1") as game_log, \
         open(sys.argv[2], "w", newline="", encoding="latin-1") as schedule:
        for fields in csv.reader(game_log):
            counter = (counter + 1 + 32768) % 65536 - 32768
            if fields[9] == fields[10]:
                continue
            date = fields[0]
            schedule.write(f'{counter},"{date[4:6]}/{date[6:8]}/{date[0:4]}",'
                           f'{number_text(fields[1])},"{fields[3]}","{fields[6]}",2,0\r\n')


if __name__ == "__main__":
    main()
