#!/usr/bin/env python3
"""Checks the settings keys the README documents against the keys `scan --check` prints.

Usage: readme-keys.py README.md path/to/scan

A key in a README key table (a table whose first column is "Key") or written as
`Key=value` in the text, that `scan --check` does not print, is documented but
not read; a key `scan --check` prints that the settings reference does not list
is read but not documented. Both fail. The numbered keys of section HOOK are
documented once with `<i>` in place of the number.
"""
import os
import re
import subprocess
import sys
import tempfile

# Keys the program reads that the README leaves out on purpose, with the reason.
UNDOCUMENTED = {
}

SECTION_HEADING = re.compile(r"^### Section `(\w+)`")
TABLE_ROW = re.compile(r"^\|(.*)\|\s*$")
TICKED = re.compile(r"`([^`]+)`")
SETTING_IN_TEXT = re.compile(r"`([A-Za-z][A-Za-z0-9]*)=[^`;]*`")  # not connection strings
CHECK_LINE = re.compile(r"^(\w+)\.(\w+) = ")


def normalised(section, key):
    if section.upper() == "HOOK":
        key = re.sub(r"\d+$", "<i>", key)
    return section.upper(), key.lower()


def readme_keys(path):
    """(reference, tables, in_text): the settings reference as (section, key) pairs,
    key names of every key table, key names written as `Key=value` in the text."""
    reference, tables, in_text = set(), set(), set()
    section = None
    in_reference = False
    header = None
    with open(path, encoding="utf-8") as readme:
        for line in readme:
            if line.startswith("## "):
                in_reference = line.strip() == "## Settings reference"
                section = None
            heading = SECTION_HEADING.match(line)
            if heading:
                section = heading.group(1)
            row = TABLE_ROW.match(line)
            if not row:
                header = None
                for name in SETTING_IN_TEXT.findall(line):
                    in_text.add(name.lower())
                continue
            cells = [c.strip() for c in row.group(1).split("|")]
            if header is None:
                header = cells
                continue
            if header[0] != "Key" or set(cells[0]) <= set("-"):
                continue
            for name in TICKED.findall(cells[0]):
                tables.add(name.lower())
                if in_reference:
                    if section is None:
                        sys.exit(f"README: key table of the settings reference outside a section: {name}")
                    reference.add(normalised(section, name))
    return reference, tables, in_text


def check_keys(scan):
    with tempfile.TemporaryDirectory() as system_dir:
        env = dict(os.environ, KAVINDO_SYSTEM_DIR=system_dir)
        out = subprocess.run([scan, "--check"], env=env, capture_output=True, text=True, timeout=120).stdout
    keys = set()
    for line in out.splitlines():
        match = CHECK_LINE.match(line)
        if match:
            keys.add(normalised(match.group(1), match.group(2)))
    if not keys:
        sys.exit("scan --check printed no keys:\n" + out)
    return keys


def main():
    readme, scan = sys.argv[1], sys.argv[2]
    reference, tables, in_text = readme_keys(readme)
    read = check_keys(scan)
    read_names = {key for _, key in read}
    problems = []
    for section, key in sorted(read - reference):
        if (section, key) not in UNDOCUMENTED:
            problems.append(f"read but not documented in the settings reference: {section}.{key}")
    for section, key in sorted(reference - read):
        problems.append(f"documented in the settings reference but not read: {section}.{key}")
    for name in sorted((tables | in_text) - read_names):
        problems.append(f"documented but not read: {name}")
    for problem in problems:
        print(problem)
    print(f"{len(read)} keys read, {len(reference)} documented, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
