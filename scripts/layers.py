#!/usr/bin/python3
"""Names every include under src/ that climbs: a file including a floor above its own, or,
inside a floor with ordered folders (game/), a folder above its own. The orders are the
lines of src/layers.txt, which src/CMakeLists.txt builds its libraries from as well.

    scripts/layers.py [--root DIR] [--order FILE] [--only floors|game]

One line per climbing include (file:line, the include, from where up to where) and a last
line with the count; exit 1 when any climbs, 2 when the order itself cannot be read."""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".hpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class OrderError(Exception):
    pass


def read_order(path):
    """floors, bottom first, and for each floor with ordered folders its folders."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
    except OSError as e:
        raise OrderError(f"{path}: cannot be read ({e.strerror})")
    floors = None
    folders = {}
    for number, line in enumerate(lines, 1):
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        name, colon, names = text.partition(":")
        name, names = name.strip(), names.split()
        if not colon or not name or not names or len(set(names)) != len(names):
            raise OrderError(f"{path}:{number}: expected 'name: lowest ... highest', each once")
        if name == "floors":
            floors = names
        else:
            folders[name] = names
    if floors is None:
        raise OrderError(f"{path}: no 'floors:' line")
    for name in folders:
        if name not in floors:
            raise OrderError(f"{path}: '{name}:' orders the folders of no floor")
    return floors, folders


def place(rel, floors, folders):
    """(floor, folder) of a path relative to the root: folder is None outside an ordered
    floor, and a file directly in an ordered floor stands with its lowest folder."""
    parts = rel.split("/")
    floor = parts[0] if len(parts) > 1 else None
    if floor not in floors:
        return None, None
    if floor not in folders:
        return floor, None
    return floor, parts[1] if len(parts) > 2 else folders[floor][0]


def resolve(root, source, name, quoted, floors):
    """The included file relative to the root, or None when it is not in the tree. A quoted
    name is looked up beside the including file first, as the compiler does."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
        if os.path.isfile(beside):
            rel = os.path.relpath(beside, root)
            return None if rel.startswith("..") else rel.replace(os.sep, "/")
    if name.split("/")[0] in floors:
        return os.path.normpath(name).replace(os.sep, "/")
    return None


def check(root, floors, folders, only):
    root = os.path.abspath(root)
    shown = os.path.basename(root)
    problems = []
    files = 0
    for directory, subdirs, names in os.walk(root):
        subdirs.sort()
        for file_name in sorted(names):
            if not file_name.endswith(SOURCE_ENDINGS):
                continue
            source = os.path.join(directory, file_name)
            rel = os.path.relpath(source, root).replace(os.sep, "/")
            floor, folder = place(rel, floors, folders)
            if floor is None:
                if only in (None, "floors"):
                    problems.append(f"{shown}/{rel}: in no floor of the order")
                continue
            if folder is not None and folder not in folders[floor]:
                if only in (None, floor):
                    problems.append(f"{shown}/{rel}: in no folder of the '{floor}:' order")
                continue
            files += 1
            with open(source, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    name = match.group(2)
                    target = resolve(root, source, name, match.group(1) == '"', floors)
                    if target is None:
                        continue
                    to_floor, to_folder = place(target, floors, folders)
                    if to_floor is None:
                        continue
                    where = f'{shown}/{rel}:{number}: includes "{name}"'
                    if floors.index(to_floor) > floors.index(floor):
                        if only in (None, "floors"):
                            problems.append(f"{where}, from {floor} up to {to_floor}")
                    elif to_floor == floor and folder is not None and to_folder in folders[floor]:
                        order = folders[floor]
                        if order.index(to_folder) > order.index(folder) and only in (None, floor):
                            problems.append(
                                f"{where}, from {floor}/{folder} up to {floor}/{to_folder}")
    return files, problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(here, "..", "src"),
                        help="the tree to check (default: the repository's src/)")
    parser.add_argument("--order", default=os.path.join(here, "..", "src", "layers.txt"),
                        help="the orders (default: src/layers.txt)")
    parser.add_argument("--only", help="'floors', or a floor whose folders alone to check")
    args = parser.parse_args()
    try:
        floors, folders = read_order(args.order)
    except OrderError as e:
        print(f"layers: {e}", file=sys.stderr)
        return 2
    if args.only is not None and args.only != "floors" and args.only not in folders:
        print(f"layers: --only takes 'floors' or one of: {' '.join(folders)}", file=sys.stderr)
        return 2
    if not os.path.isdir(args.root):
        print(f"layers: {args.root} is no folder", file=sys.stderr)
        return 2
    files, problems = check(args.root, floors, folders, args.only)
    for problem in problems:
        print(problem)
    part = f" ({args.only})" if args.only else ""
    if problems:
        plural = "" if len(problems) == 1 else "s"
        print(f"layers{part}: {len(problems)} problem{plural} in {files} files")
        return 1
    print(f"layers{part}: {files} files, no include climbs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
