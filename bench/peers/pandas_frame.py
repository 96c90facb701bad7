#!/usr/bin/env python3
"""The conversion as a user might write it with pandas: read the six fields
it needs as text, drop the ties, write the rest as CSV with the texts
quoted. Meant for well-formed game logs.

    pandas_frame.py GAMELOG SCHEDULE
"""
import csv
import sys

import numpy as np
import pandas as pd

DATE, NUMBER, VISITOR, HOME, VISITOR_SCORE, HOME_SCORE = 0, 1, 3, 6, 9, 10


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: pandas_frame.py GAMELOG SCHEDULE")
    games = pd.read_csv(sys.argv[1], header=None, dtype=str, keep_default_na=False,
                        encoding="latin-1",
                        usecols=[DATE, NUMBER, VISITOR, HOME, VISITOR_SCORE, HOME_SCORE])
    # Every game is counted, ties too, in a signed 16-bit count that wraps
    # from 32767 to -32768.
    games["counter"] = np.arange(1, len(games) + 1).astype(np.int16)
    games = games[games[VISITOR_SCORE] != games[HOME_SCORE]]
    date = games[DATE]
    schedule = pd.DataFrame({
        "counter": games["counter"],
        "date": date.str[4:6] + "/" + date.str[6:8] + "/" + date.str[0:4],
        "number": pd.to_numeric(games[NUMBER]),
        "visitor": games[VISITOR],
        "home": games[HOME],
        "value6": 2,
        "value7": 0,
    })
    schedule.to_csv(sys.argv[2], header=False, index=False, encoding="latin-1",
                    quoting=csv.QUOTE_NONNUMERIC, lineterminator="\r\n")


if __name__ == "__main__":
    main()
