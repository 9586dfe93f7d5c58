#!/usr/bin/env python3
"""Checks that the IDE's libraries form layers with one direction of dependency.

Reads every CMakeLists.txt under the IDE folder (add_library, target_link_libraries)
and the #include lines of the libraries' sources, and fails on:
  - a cycle between the IDE's libraries,
  - a library linking one of a higher layer,
  - target_link_libraries of a library from a folder other than the one defining it,
  - LINK_INTERFACE_MULTIPLICITY,
  - a source including a header of a library of a higher layer,
  - a source including a header of a library its own does not link (directly or
    through the libraries it links): a dependency the link graph, and so the
    cycle check, does not see.
Usage: check-layers.py IDE_FOLDER  |  check-layers.py --self-test
"""
import os
import re
import sys
import tempfile

# Layers from the ground up; a library may use only its own layer and those below.
LAYERS = [
    ("foundation", ["vantrel_foundation"]),
    ("models", ["vantrel_variables", "vantrel_project"]),
    ("core", ["vantrel_core"]),
    ("services", ["vantrel_online", "vantrel_compile", "vantrel_modbus", "vantrel_config"]),
    ("editors and pages", ["vantrel_tree", "vantrel_tree_library", "vantrel_variables_ui", "vantrel_variable_assistant",
                           "vantrel_project_ui", "vantrel_ladder_catalogue", "vantrel_ladder", "vantrel_cfc", "vantrel_sfblocks", "vantrel_hmi",
                           "vantrel_hmi_resources"]),
    ("shell", ["vantrel_shell"]),
    ("app", ["vantrel_app", "Vantrel"]),
]
# The umbrella that gathers every library for the application and the tests.
UMBRELLA = "vantrel_ide"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
# Folders of test programs, benchmarks and fuzz programs: they sit above the library they exercise.
SKIPPED_FOLDERS = {"tests", "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def layer_of(target):
    for index, (_, targets) in enumerate(LAYERS):
        if target in targets:
            return index
    return None


def strip_comments(text):
    out = []
    for line in text.splitlines():
        quoted = False
        for i, ch in enumerate(line):
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                line = line[:i]
                break
        out.append(line)
    return "\n".join(out)


def commands(text):
    """Yields (name, [arguments]) for each command call of a CMake file."""
    text = strip_comments(text)
    for match in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text):
        depth, i = 1, match.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        body = text[match.end():i - 1]
        args = [a.strip('"') for a in re.findall(r'"[^"]*"|[^\s"]+', body)]
        yield match.group(1), args


class Tree:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.defined = {}    # target -> folder of its CMakeLists.txt
        self.sources = {}    # absolute source path -> target
        self.links = {}      # target -> set of linked targets
        self.link_calls = []  # (folder, target, [linked])
        self.uses_umbrella = set()  # libraries that link the umbrella, and so every library
        self.problems = []
        for folder, dirs, files in os.walk(self.root):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            if "CMakeLists.txt" in files:
                self.read_cmake(folder)

    def read_cmake(self, folder):
        path = os.path.join(folder, "CMakeLists.txt")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        rel = os.path.relpath(path, self.root)
        for name, args in commands(text):
            name = name.lower()
            if name in ("add_library", "add_executable") and args:
                target = args[0]
                self.defined[target] = folder
                self.links.setdefault(target, set())
                for arg in args[1:]:
                    if arg.endswith(SOURCE_SUFFIXES) and "$" not in arg:
                        self.sources[os.path.normpath(os.path.join(folder, arg))] = target
            elif name == "target_link_libraries" and args:
                linked = [a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE")]
                self.link_calls.append((folder, args[0], linked))
            elif name in ("set_property", "set_target_properties") and "LINK_INTERFACE_MULTIPLICITY" in args:
                self.problems.append(f"{rel}: LINK_INTERFACE_MULTIPLICITY (a cycle the linker goes round)")

    def libraries(self):
        return [t for t in self.defined if t != UMBRELLA]

    def check_links(self):
        ours = set(self.libraries())
        for target in sorted(ours):
            if layer_of(target) is None:
                self.problems.append(f"{target}: library of no layer (give it one in {os.path.basename(__file__)})")
        for folder, target, linked in self.link_calls:
            if target == UMBRELLA or target not in ours:
                continue
            rel = os.path.relpath(os.path.join(folder, "CMakeLists.txt"), self.root)
            if self.defined[target] != folder:
                self.problems.append(f"{rel}: links into {target}, which another folder defines")
            for other in linked:
                if other == UMBRELLA:
                    self.uses_umbrella.add(target)
                if other not in ours:
                    continue
                self.links[target].add(other)
                low, high = layer_of(target), layer_of(other)
                if low is not None and high is not None and high > low:
                    self.problems.append(f"{rel}: {target} ({LAYERS[low][0]}) links {other} ({LAYERS[high][0]})")
        for part in self.cycles(ours):
            cycle = self.cycle_through(part)
            text = "cycle between libraries: " + " -> ".join(cycle + [cycle[0]])
            if len(part) > len(cycle):
                text += f" (in a knot of {len(part)}: {', '.join(part)})"
            self.problems.append(text)

    def cycles(self, nodes):
        """The strongly connected parts of more than one library (Tarjan), each as one cycle through it."""
        index, low, stack, on_stack, parts = {}, {}, [], set(), []

        def visit(v):
            index[v] = low[v] = len(index)
            stack.append(v)
            on_stack.add(v)
            for w in sorted(self.links.get(v, ())):
                if w not in nodes:
                    continue
                if w not in index:
                    visit(w)
                    low[v] = min(low[v], low[w])
                elif w in on_stack:
                    low[v] = min(low[v], index[w])
            if low[v] == index[v]:
                part = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    part.append(w)
                    if w == v:
                        break
                if len(part) > 1 or v in self.links.get(v, ()):
                    parts.append(sorted(part))

        for v in sorted(nodes):
            if v not in index:
                visit(v)
        return parts

    def cycle_through(self, part):
        """A shortest cycle from the first library of a strongly connected part back to it."""
        start, members = part[0], set(part)
        paths, seen = [[start]], {start}
        while paths:
            path = paths.pop(0)
            for w in sorted(self.links.get(path[-1], ())):
                if w == start:
                    return path
                if w in members and w not in seen:
                    seen.add(w)
                    paths.append(path + [w])
        return part

    def owner(self, path):
        if path in self.sources:
            return self.sources[path]
        stem = os.path.splitext(path)[0]
        for suffix in SOURCE_SUFFIXES:
            if stem + suffix in self.sources:
                return self.sources[stem + suffix]
        folder = os.path.dirname(path)
        while folder.startswith(self.root):
            here = [t for t, f in self.defined.items() if f == folder and t != UMBRELLA and layer_of(t) is not None]
            if len(here) == 1:
                return here[0]
            named = [t for t in here if t == "vantrel_" + os.path.relpath(folder, self.root).replace(os.sep, "_")]
            if named:
                return named[0]
            folder = os.path.dirname(folder)
        return None

    def reachable(self, target):
        seen, todo = set(), [target]
        while todo:
            for w in self.links.get(todo.pop(), ()):
                if w not in seen:
                    seen.add(w)
                    todo.append(w)
        return seen

    def links_everything(self, target, reach):
        return any(t in self.uses_umbrella for t in reach.get(target, set()) | {target})

    def check_includes(self):
        reach = {t: self.reachable(t) for t in self.libraries()}
        files, by_name = [], {}
        for folder, dirs, names in os.walk(self.root):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_FOLDERS)
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, name)
                    files.append(path)
                    by_name.setdefault(name, []).append(path)
        for path in files:
            mine = self.owner(path)
            if mine is None or layer_of(mine) is None:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target_path = self.resolve(path, included, by_name)
                theirs = self.owner(target_path) if target_path else None
                if theirs is None or layer_of(theirs) is None:
                    continue
                if layer_of(theirs) > layer_of(mine):
                    self.problems.append(
                        f"{os.path.relpath(path, self.root)}: includes \"{included}\" of {theirs} "
                        f"({LAYERS[layer_of(theirs)][0]}) from {mine} ({LAYERS[layer_of(mine)][0]})")
                elif theirs != mine and theirs not in reach.get(mine, ()) and not self.links_everything(mine, reach):
                    self.problems.append(
                        f"{os.path.relpath(path, self.root)}: includes \"{included}\" of {theirs}, "
                        f"which {mine} does not link")

    def resolve(self, includer, included, by_name):
        for base in (os.path.dirname(includer), self.root):
            candidate = os.path.normpath(os.path.join(base, included))
            if os.path.isfile(candidate):
                return candidate
        found = by_name.get(os.path.basename(included), [])
        found = [p for p in found if p.endswith(os.sep + os.path.normpath(included))]
        return found[0] if len(found) == 1 else None

    def check(self):
        self.check_links()
        self.check_includes()
        return self.problems


def self_test():
    """Builds small trees with one fault each and expects the check to name it."""
    good = {
        "CMakeLists.txt": "add_library(vantrel_ide INTERFACE)\n",
        "foundation/CMakeLists.txt": "add_library(vantrel_foundation STATIC Base.h Base.cpp)\n"
                                     "target_link_libraries(vantrel_ide INTERFACE vantrel_foundation)\n",
        "foundation/Base.h": "#pragma once\n",
        "foundation/Base.cpp": '#include "Base.h"\n',
        "online/CMakeLists.txt": "# the link\nadd_library(vantrel_online STATIC Link.h Link.cpp)\n"
                                 "target_link_libraries(vantrel_online PUBLIC vantrel_foundation Qt5::Core)\n",
        "online/Link.h": '#pragma once\n#include "Base.h"\n',
        "online/Link.cpp": '#include "Link.h"\n#include "foundation/Base.h"\n',
        "online/tests/CMakeLists.txt": "add_executable(vantrel_online_tests LinkTest.cpp)\n"
                                       "target_link_libraries(vantrel_online_tests vantrel_online)\n",
        "online/tests/LinkTest.cpp": '#include "Link.h"\n',
    }
    faults = [
        ("cycle", {"foundation/CMakeLists.txt": good["foundation/CMakeLists.txt"]
                   + "target_link_libraries(vantrel_foundation PUBLIC vantrel_online)\n"},
         ["cycle between libraries: vantrel_foundation -> vantrel_online -> vantrel_foundation",
          "foundation/CMakeLists.txt: vantrel_foundation (foundation) links vantrel_online (services)"]),
        ("link from another folder", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                      + "target_link_libraries(vantrel_foundation PUBLIC Qt5::Widgets)\n"},
         ["online/CMakeLists.txt: links into vantrel_foundation, which another folder defines"]),
        ("multiplicity", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                          + "set_property(TARGET vantrel_online PROPERTY LINK_INTERFACE_MULTIPLICITY 3)\n"},
         ["online/CMakeLists.txt: LINK_INTERFACE_MULTIPLICITY (a cycle the linker goes round)"]),
        ("upward include", {"foundation/Base.cpp": '#include "Base.h"\n#include "Link.h"\n'},
         ['foundation/Base.cpp: includes "Link.h" of vantrel_online (services) from vantrel_foundation (foundation)']),
        ("qualified upward include", {"foundation/Base.h": '#pragma once\n#include "online/Link.h"\n'},
         ['foundation/Base.h: includes "online/Link.h" of vantrel_online (services) '
          'from vantrel_foundation (foundation)']),
        ("header not listed", {"foundation/Extra.h": '#include "Link.h"\n'},
         ['foundation/Extra.h: includes "Link.h" of vantrel_online (services) from vantrel_foundation (foundation)']),
        ("include of a library not linked",
         {"online/CMakeLists.txt": "add_library(vantrel_online STATIC Link.h Link.cpp)\n"
                                   "add_library(vantrel_compile STATIC Build.cpp)\n"
                                   "target_link_libraries(vantrel_online PUBLIC vantrel_foundation)\n",
          "online/Build.cpp": '#include "Link.h"\n'},
         ['online/Build.cpp: includes "Link.h" of vantrel_online, which vantrel_compile does not link']),
        ("library without layer", {"other/CMakeLists.txt": "add_library(vantrel_other STATIC Other.cpp)\n"},
         ["vantrel_other: library of no layer (give it one in check-layers.py)"]),
    ]
    failures = 0
    for name, changes, expected in [("sound tree", {}, [])] + faults:
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**good, **changes}.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            found = Tree(root).check()
        if sorted(found) != sorted(expected):
            failures += 1
            print(f"self-test '{name}': expected {expected}, found {found}")
    print(f"self-test: {len(faults) + 1 - failures} of {len(faults) + 1} cases hold")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = Tree(argv[1]).check()
    for p in problems:
        print(p)
    print(f"{len(problems)} layering problem(s)" if problems else "the IDE's libraries form layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
