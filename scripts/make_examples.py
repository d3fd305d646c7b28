#!/usr/bin/python3
"""Writes the example series files of examples/ in the program's own format ("%f", CR LF).

Deterministic: the same files come out on every run. Run from anywhere:
    /usr/bin/python3 scripts/make_examples.py
"""
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "examples")


def write(name, values):
    with open(os.path.join(OUT, name), "w", newline="") as f:
        for v in values:
            f.write("%f\r\n" % v)


def rainfall(rng):
    # Monthly rainfall in mm, January 2014 to December 2023: dry summers, wet autumns.
    normals = [62, 58, 64, 72, 60, 38, 22, 35, 78, 105, 112, 80]
    values = []
    for year in range(10):
        for month in range(12):
            mean = normals[month]
            shape = 2.5
            v = rng.gammavariate(shape, mean / shape)
            values.append(round(v, 1))
    return values


def sales(rng):
    # Monthly sales in thousands of euro over 8 years: growth plus a December peak.
    season = [0.85, 0.80, 0.95, 1.00, 1.02, 1.05, 0.98, 0.75, 1.00, 1.05, 1.15, 1.40]
    values = []
    for t in range(96):
        trend = 120 + 1.1 * t
        v = trend * season[t % 12] * (1 + rng.gauss(0, 0.04))
        values.append(round(v, 2))
    return values


def consumption(rng):
    # Forty years of yearly household consumption, disposable income and a relative price index
    # (consumer prices against the general price level, 100 on average).
    income, prices, consumption = [], [], []
    y, gap = 100.0, 0.0
    for t in range(40):
        y *= 1 + 0.022 + rng.gauss(0, 0.015)
        gap = 0.7 * gap + rng.gauss(0, 5.0)
        p = 100 + gap
        c = 40 + 0.72 * y - 0.35 * p + rng.gauss(0, 2.0)
        income.append(round(y, 2))
        prices.append(round(p, 2))
        consumption.append(round(c, 2))
    return consumption, income, prices


def production_units(rng):
    # Twenty firms: labour (workers), capital (thousands of euro) and output, each firm with its
    # own efficiency, the best ones at 1.
    labour, capital, output = [], [], []
    for unit in range(20):
        l = rng.randint(8, 120)
        k = round(l * rng.uniform(15, 45), 1)
        efficiency = 1.0 if unit % 6 == 0 else rng.uniform(0.55, 0.98)
        q = 3.2 * l ** 0.6 * k ** 0.35 * efficiency
        labour.append(float(l))
        capital.append(k)
        output.append(round(q, 1))
    return labour, capital, output


def main():
    rng = random.Random(1987)
    write("PIOGGIA.DAT", rainfall(rng))
    write("VENDITE.DAT", sales(rng))
    c, y, p = consumption(rng)
    write("CONSUMI.DAT", c)
    write("REDDITO.DAT", y)
    write("PREZZI.DAT", p)
    l, k, q = production_units(rng)
    write("LAVORO.DAT", l)
    write("CAPITALE.DAT", k)
    write("PRODOTTO.DAT", q)


if __name__ == "__main__":
    main()
