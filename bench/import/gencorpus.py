#!/usr/bin/python3
"""Writes the benchmark corpora: CSV files of our own with a fixed seed, so every run reads the same bytes.

small: 200 files of 500 rows (about 13 MB); large: 40 files of 25,000 rows (about 116 MB).
Rows mix integers, decimals, ISO dates, codes with leading zeros, quoted text with commas and some
non-ASCII names, as exports from accounting and logging tools do. Every file has a header row.
"""
import argparse
import os
import random

CITIES = ["Amsterdam", "Berlin", "Cork", "Dublin", "Espoo", "Faro", "Genève", "Hamburg", "Île-de-France",
          "Kraków", "Lyon", "München", "Nantes", "Oslo", "Porto", "Québec", "Reykjavík", "São Paulo"]
NAMES = ["Ada", "Björn", "Chloé", "Dmitri", "Eamon", "Françoise", "Grete", "Hiroshi", "Inés", "Jürgen",
         "Kaja", "Lars", "Márta", "Niamh", "Øyvind", "Pilar", "Quentin", "Rosa", "Søren", "Zoë"]
WORDS = ["order", "shipped", "returned", "pending", "invoice", "credit", "note", "pallet", "crate",
         "priority", "standard", "express", "damaged", "checked", "warehouse", "north", "south", "east"]
HEADER = "id,date,customer,city,code,quantity,unit_price,amount,status,comment"


def row(rng, number, comment_words):
    quantity = rng.randint(1, 500)
    price = rng.randint(100, 99999) / 100
    comment = " ".join(rng.choice(WORDS) for _ in range(comment_words))
    if rng.random() < 0.2:
        comment = '"' + comment.replace(" ", ", ", 1) + '"'
    return "{},{:04d}-{:02d}-{:02d},{} {},{},{:06d},{},{:.2f},{:.2f},{},{}".format(
        number, rng.randint(2015, 2025), rng.randint(1, 12), rng.randint(1, 28), rng.choice(NAMES),
        rng.choice(NAMES), rng.choice(CITIES), rng.randint(0, 999999), quantity, price, quantity * price,
        rng.choice(WORDS), comment)


def write_corpus(folder, files, rows, comment_words, rng):
    os.makedirs(folder, exist_ok=True)
    number = 1
    for index in range(files):
        lines = [HEADER]
        for _ in range(rows):
            lines.append(row(rng, number, comment_words))
            number += 1
        with open(os.path.join(folder, "part{:04d}.csv".format(index)), "w", encoding="utf-8",
                  newline="") as out:
            out.write("\r\n".join(lines) + "\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", help="where small/ and large/ are written")
    arguments = parser.parse_args()
    rng = random.Random(20260331)
    write_corpus(os.path.join(arguments.folder, "small"), 200, 500, 7, rng)
    write_corpus(os.path.join(arguments.folder, "large"), 40, 25000, 6, rng)


if __name__ == "__main__":
    main()
