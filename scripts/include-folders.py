#!/usr/bin/env python3
"""Writes the IDE's includes in the one form the layer check accepts.

The IDE's folder is the one include root: a header of another library, or of a
test, benchmark or fuzz folder, is included with its folder from there
("ladder/LdNetwork.h"); a library's own sources include their neighbours bare.
Rewrites each #include (quoted or angle-bracket) and each form's <header> that
reaches its file only through a bare name, through a path beside the includer
into another library, or through a folder that no longer holds it (a moved
header), and prints what it changed. Run it again after moving a header.
Usage: include-folders.py IDE_FOLDER [--dry-run]
"""
import importlib.util
import os
import re
import sys

_spec = importlib.util.spec_from_file_location(
    "check_layers", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-layers.py"))
layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(layers)

INCLUDE = re.compile(r'^([ \t]*#[ \t]*(?:include|include_next|import)[ \t]*)(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)
FORM_HEADER = re.compile(r"(<(?:header|include)\b[^>]*>\s*)([^<\s]+)(\s*</(?:header|include)>)")


class Rewriter:
    def __init__(self, root):
        self.tree = layers.Tree(root)
        self.root = self.tree.root
        self.by_name = {}
        for folder, dirs, names in os.walk(self.root):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(layers.SOURCE_SUFFIXES):
                    self.by_name.setdefault(name, []).append(os.path.join(folder, name))
        self.unsure = []

    def rooted(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    def form(self, path, included, beside_counts):
        """The spelling the include of `included` from `path` should have; None to leave it."""
        mine = self.tree.owner(path)
        here = os.path.dirname(path)
        if beside_counts:
            candidate = os.path.normpath(os.path.join(here, included))
            if os.path.isfile(candidate):
                if os.path.dirname(candidate) == here or (mine and self.tree.owner(candidate) == mine):
                    return None
                return self.rooted(candidate)
        if os.path.isfile(os.path.join(self.root, included)):
            return None
        name = os.path.basename(included)
        found = [p for p in self.by_name.get(name, []) if p.endswith(os.sep + os.path.normpath(included))]
        if not found and "/" in included:
            found = self.by_name.get(name, [])  # a header moved to another folder
        if not found:
            return None  # a system, Qt or generated header
        if "/" not in included and name in self.tree.outside_names():
            return None  # may mean the project's header of that name outside the IDE
        own = [p for p in found if mine and self.tree.owner(p) == mine]
        if own and "/" not in included:
            return None  # the library's own header, through its private include directory
        choice = own or found
        if len(choice) > 1:
            self.unsure.append(f"{self.rooted(path)}: {included} names {', '.join(self.rooted(p) for p in choice)}")
            return None
        target = choice[0]
        if mine and self.tree.owner(target) == mine and os.path.dirname(target) == here:
            return os.path.basename(target)
        return self.rooted(target)

    def rewrite(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        changes = []

        def include(m):
            quoted = m.group(2) is not None
            included = m.group(2) if quoted else m.group(3)
            new = self.form(path, included, quoted)
            if new is None or new == included:
                return m.group(0)
            changes.append((included, new))
            return m.group(1) + (f'"{new}"' if quoted else f"<{new}>")

        def header(m):
            new = self.form(path, m.group(2), False)
            if new is None or new == m.group(2):
                return m.group(0)
            changes.append((m.group(2), new))
            return m.group(1) + new + m.group(3)

        result = FORM_HEADER.sub(header, text) if path.endswith(".ui") else INCLUDE.sub(include, text)
        return result, changes

    def run(self, dry_run):
        count = 0
        for names in self.by_name.values():
            for path in names:
                result, changes = self.rewrite(path)
                for old, new in changes:
                    print(f"{self.rooted(path)}: {old} -> {new}")
                count += len(changes)
                if changes and not dry_run:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(result)
        for line in self.unsure:
            print(f"left as it is, more than one file fits: {line}")
        print(f"{count} include(s) {'to rewrite' if dry_run else 'rewritten'}")
        return 1 if self.unsure else 0


def main(argv):
    args = [a for a in argv[1:] if a != "--dry-run"]
    if len(args) != 1:
        print(__doc__)
        return 2
    return Rewriter(args[0]).run("--dry-run" in argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
