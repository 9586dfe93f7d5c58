#!/usr/bin/env python3
"""Runs every generator script of the tree in a copy of its folders inside a
temporary folder and compares what it writes, byte for byte, with the files
of the tree: a generated file edited by hand, or a script changed without a
regeneration, fails.

usage: check_generated.py <source root>
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

# Each script with the folders (below the source root) it reads, besides its own.
SCRIPTS = [
    ("ide/config/tools/make_config_icons.py", ["ide/shell/tools"]),
    ("ide/foundation/tools/make_busy_gif.py", []),
    ("ide/foundation/tools/make_device_data.py", []),
    ("ide/foundation/tools/make_lcd_fonts.py", []),
    ("ide/foundation/tools/make_model_pictures.py", []),
    ("ide/hmi/tools/draw_bw_pictures.py", []),
    ("ide/hmi/tools/draw_icons.py", []),
    ("ide/shell/tools/make_programming_icons.py", []),
    ("ide/tree/tools/make_tree_icons.py", ["ide/shell/tools"]),
    ("simfirmware/tools/make_lcd_fonts.py", ["ide/foundation/tools"]),
]


def written_files(folder, skip):
    """Every file below folder, relative to it, outside the copied folders."""
    found = []
    for parent, dirs, files in os.walk(folder):
        rel = os.path.relpath(parent, folder)
        dirs[:] = [d for d in dirs if os.path.normpath(os.path.join(rel, d)) not in skip and d != "__pycache__"]
        if os.path.normpath(rel) in skip:
            continue
        found += [os.path.normpath(os.path.join(rel, f)) for f in files]
    return found


def mirror_folders(root, scratch):
    """The tree's folders, empty, as the scripts write into folders that exist."""
    for parent, dirs, _ in os.walk(root):
        dirs[:] = [d for d in dirs if not (parent == root and d in (".git", "build")) and d != "__pycache__"]
        os.makedirs(os.path.join(scratch, os.path.relpath(parent, root)), exist_ok=True)


def check(root, script, reads, scratch):
    mirror_folders(root, scratch)
    copied = {os.path.dirname(script)} | set(reads)
    for folder in copied:
        shutil.copytree(os.path.join(root, folder), os.path.join(scratch, folder),
                        ignore=shutil.ignore_patterns("__pycache__"), dirs_exist_ok=True)
    # Scripts that write below the repository root run from there, as their usage says.
    run = subprocess.run([sys.executable, "-B", os.path.join(scratch, script)], cwd=scratch,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if run.returncode != 0:
        return [f"{script} failed ({run.returncode}):\n{run.stdout}"]
    written = written_files(scratch, {os.path.normpath(f) for f in copied})
    if not written:
        return [f"{script} wrote nothing"]
    faults = []
    for rel in sorted(written):
        mine = os.path.join(root, rel)
        if not os.path.isfile(mine):
            faults.append(f"{script} writes {rel}, which the tree lacks")
        elif not filecmp.cmp(mine, os.path.join(scratch, rel), shallow=False):
            faults.append(f"{rel} differs from what {script} writes")
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    faults = []
    for script, reads in SCRIPTS:
        with tempfile.TemporaryDirectory(prefix="noxa-generated-") as scratch:
            faults += check(root, script, reads, scratch)
    for fault in faults:
        print(fault)
    print(f"{len(SCRIPTS)} generator scripts checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
