#!/usr/bin/python3
"""The same work as quillbrook-import, done with pandas and xlsxwriter: every cell kept as text as read."""
import sys

import pandas


def main():
    mode, output, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
    with pandas.ExcelWriter(output, engine="xlsxwriter") as writer:
        if mode == "one":
            frames = [pandas.read_csv(path, header=None, dtype=str, keep_default_na=False) for path in paths]
            pandas.concat(frames, ignore_index=True).to_excel(writer, sheet_name="Sheet1", header=False,
                                                              index=False)
        else:
            for path in paths:
                frame = pandas.read_csv(path, header=None, dtype=str, keep_default_na=False)
                name = path.rsplit("/", 1)[-1][:30]
                frame.to_excel(writer, sheet_name=name, header=False, index=False)


if __name__ == "__main__":
    main()
