#!/usr/bin/env python3
"""Checks that the IDE's libraries form layers with one direction of dependency.

Reads every CMake file under the IDE folder, tests, benchmarks and fuzz programs
included, and the #include lines (quoted and angle-bracket) and form headers of the
sources, and fails on:
  - a library using one of its own step or of a later one: a link, a dependency, a
    property or generator expression naming it, through a variable, an alias or not,
  - a cycle between the IDE's libraries,
  - the umbrella vantrel_ide used by anything but the application,
  - a library using a test program, benchmark, fuzz program or test-support library,
    those of the project's tests/ folder beside the IDE's too,
  - a library joined to another from a folder other than the one defining it, or from
    a CMake file outside the IDE's folder,
  - a library compiling a source of another library's folder (named in add_library or
    target_sources, beside its CMake file or from the project's folders),
  - sources gathered by file(GLOB ...) or aux_source_directory: what they compile the
    check cannot read,
  - a join the check cannot read (a variable it cannot resolve),
  - LINK_INTERFACE_MULTIPLICITY,
  - a source including a header of a library of its own step or a later one, or of a
    library its own does not link (directly or through the libraries it links): a
    dependency the link graph, and so the cycle check, does not see,
  - a source of a library including a test, benchmark or fuzz file, or a header whose
    name the tree holds more than once in different libraries,
  - a folder of the tree other than the IDE's folder given to others as an include
    directory (PUBLIC, INTERFACE): a library's own folder is private to it,
  - an include, from a library or a test, benchmark or fuzz program, that reaches a
    header of another folder's library (or test support) through a bare name or a
    path from beside it instead of its folder from the IDE's folder.
Usage: check-layers.py IDE_FOLDER  |  check-layers.py --self-test
"""
import os
import re
import sys
import tempfile

# Layers from the ground up, each in steps: a library may use only libraries of the
# steps before its own. README's layout lists the same order.
LAYERS = [
    ("foundation", [["vantrel_foundation"]]),
    ("models", [["vantrel_variables"], ["vantrel_project"]]),
    ("core", [["vantrel_core"]]),
    ("services", [["vantrel_online", "vantrel_modbus"], ["vantrel_compile", "vantrel_config"]]),
    ("editors and pages", [
        ["vantrel_variables_ui", "vantrel_ladder_catalogue", "vantrel_sfblocks", "vantrel_hmi_resources"],
        ["vantrel_project_ui", "vantrel_ladder", "vantrel_tree_library"],
        ["vantrel_tree"],
        ["vantrel_variable_assistant"],
        ["vantrel_cfc", "vantrel_hmi"]]),
    ("shell", [["vantrel_shell"]]),
    ("app", [["vantrel_app"], ["Vantrel"]]),
]
# The umbrella that gathers every library for the application.
UMBRELLA = "vantrel_ide"
APPLICATION = {"vantrel_app", "Vantrel"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".ui")
# Folders of test programs, benchmarks and fuzz programs: they sit above the library they exercise.
PROGRAM_FOLDERS = {"tests", "bench", "fuzz"}
# The project's functions that make a program: the first argument names it, LIBS lists what it links.
PROGRAM_FUNCTIONS = {"noxa_add_gtest", "noxa_add_benchmark", "noxa_add_fuzz", "noxa_add_fuzz_program"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*(?:include|include_next|import)[ \t]*(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)
FORM_HEADER = re.compile(r"<(?:header|include)\b[^>]*>\s*([^<\s]+)\s*</(?:header|include)>")
# The commands that join one target to another.
JOINING = {"target_link_libraries", "add_dependencies", "link_libraries", "set_property", "set_target_properties",
           "target_sources", "add_library"}
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}

STEPS = {}
for _layer, (_name, _steps) in enumerate(LAYERS):
    for _step, _targets in enumerate(_steps):
        for _target in _targets:
            STEPS[_target] = (_layer, _step)


def rank(target):
    return STEPS.get(target)


def place(target):
    layer, step = STEPS[target]
    name, steps = LAYERS[layer]
    return name if len(steps) == 1 else f"{name}, step {step + 1}"


def commands(text):
    """Yields (name, [arguments]) for each command call of a CMake file, comments dropped."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "#":
            bracket = re.match(r"#\[(=*)\[", text[i:])
            if bracket:
                end = text.find("]" + bracket.group(1) + "]", i)
                i = n if end < 0 else end + len(bracket.group(1)) + 2
            else:
                end = text.find("\n", i)
                i = n if end < 0 else end
            continue
        name = re.match(r"[A-Za-z_][A-Za-z0-9_]*", text[i:])
        if not name:
            i += 1
            continue
        i += name.end()
        while i < n and text[i] in " \t":
            i += 1
        if i >= n or text[i] != "(":
            continue
        args, i = arguments(text, i + 1)
        yield name.group(0), args


def arguments(text, i):
    """The arguments of a command from after its '(' to its ')': (list, index after)."""
    args, depth, n = [], 1, len(text)
    while i < n:
        c = text[i]
        if c in " \t\r\n":
            i += 1
        elif c == "#":
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif c == "(":
            depth += 1
            i += 1
        elif c == ")":
            depth -= 1
            i += 1
            if depth == 0:
                break
        elif c == '"':
            j, value = i + 1, []
            while j < n and text[j] != '"':
                if text[j] == "\\" and j + 1 < n:
                    value.append(text[j:j + 2])
                    j += 2
                else:
                    value.append(text[j])
                    j += 1
            args.append(("".join(value), True))
            i = j + 1
        else:
            bracket = re.match(r"\[(=*)\[", text[i:])
            if bracket:
                close = "]" + bracket.group(1) + "]"
                end = text.find(close, i)
                end = n if end < 0 else end
                args.append((text[i + bracket.end():end], True))
                i = end + len(close)
                continue
            j, depth_genex = i, 0
            while j < n:
                ch = text[j]
                if ch == "$" and j + 1 < n and text[j + 1] == "<":
                    depth_genex += 1
                    j += 2
                    continue
                if ch == ">" and depth_genex:
                    depth_genex -= 1
                elif ch == '"' and depth_genex:
                    end = text.find('"', j + 1)
                    j = n if end < 0 else end
                elif depth_genex == 0 and (ch in " \t\r\n()#" or ch == '"'):
                    break
                j += 1
            args.append((text[i:j], False))
            i = j
    return args, i


class Tree:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.defined = {}     # target -> folder of the CMake file defining it
        self.programs = set()  # tests, benchmarks, fuzz programs and their support libraries
        self.aliases = {}     # alias -> target
        self.custom = {}      # custom target -> folder
        self.sources = {}     # absolute source path -> target
        self.joins = []       # (file, folder, target, [named], kind): kind "link" or "order"
        self.directory_links = []  # (folder, [named]) of link_libraries
        self.exported = []    # (file, folder, target, directory) of include directories given to others
        self.compiled = []    # (file, target, source path) of the libraries' own sources
        self.problems = []
        self.variables = {}   # folder -> {name: [values]}
        for folder, dirs, files in os.walk(self.root):
            dirs.sort()
            for name in sorted(files):
                if name == "CMakeLists.txt" or name.endswith(".cmake"):
                    self.read_cmake(folder, name)
        self.read_outside()

    def read_outside(self):
        """Joins into the IDE's targets written in the project's CMake files outside its folder."""
        top = os.path.dirname(self.root)
        for folder, dirs, files in os.walk(top):
            if folder == top:
                # the build trees and what they generate, the program folder, the history
                dirs[:] = [d for d in dirs if not d.startswith(("build", ".")) and d != "dist"]
            dirs[:] = sorted(d for d in dirs if os.path.join(folder, d) != self.root and d != "CMakeFiles")
            for name in sorted(files):
                if name != "CMakeLists.txt" and not name.endswith(".cmake"):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                rel = os.path.relpath(path, self.root)
                in_programs = any(p in PROGRAM_FOLDERS for p in os.path.relpath(folder, top).split(os.sep))
                for command, raw in commands(text):
                    command = command.lower()
                    args = [a for a, _ in raw]
                    if command in ("add_library", "add_executable") and args and in_programs \
                            and "ALIAS" not in args[1:2] and args[0] not in self.defined:
                        # the project's test support: no library of the IDE may use it
                        self.defined[args[0]] = folder
                        self.programs.add(args[0])
                        continue
                    if command not in JOINING or command == "add_library":
                        continue
                    if not args:
                        continue
                    if command == "set_property":
                        at = args.index("PROPERTY") if "PROPERTY" in args else len(args)
                        subjects = args[1:at] if args[0] == "TARGET" else []
                    elif command == "set_target_properties":
                        subjects = args[:args.index("PROPERTIES")] if "PROPERTIES" in args else args[:1]
                    elif command == "link_libraries":
                        subjects = []
                    else:
                        subjects = args[:1]
                    for subject in subjects:
                        subject = self.aliases.get(subject, subject)
                        if subject in self.defined and subject not in self.programs:
                            self.problems.append(f"{rel}: joins into {subject}, which the IDE's folder defines, "
                                                 f"from outside it")

    def check_sources(self):
        defining = set(f for t, f in self.defined.items() if rank(t) is not None)
        for rel, target, path in self.compiled:
            if target in self.programs or target == UMBRELLA or rank(target) is None:
                continue
            # the nearest folder that defines a library holds the source: it must be the target's own
            folder = os.path.dirname(path)
            while folder not in defining and folder.startswith(self.root + os.sep):
                folder = os.path.dirname(folder)
            if folder not in defining or folder == self.defined[target]:
                continue
            owner = self.owner_of_folder(folder)
            if owner is not None and owner != target:
                shown = os.path.relpath(path, self.root)
                self.problems.append(f"{rel}: {target} compiles {shown}, a source of {owner}'s folder")

    def in_program_folder(self, path):
        parts = os.path.relpath(path, self.root).split(os.sep)
        return any(p in PROGRAM_FOLDERS for p in parts)

    def scope(self, folder):
        if folder not in self.variables:
            parent = os.path.dirname(folder)
            inherited = self.scope(parent) if folder != self.root and parent.startswith(self.root) else {}
            self.variables[folder] = {k: list(v) for k, v in inherited.items()}
        return self.variables[folder]

    def expand(self, args, scope):
        """The arguments with the variables the check knows put in; a variable stands for every value it was given."""
        out = []
        for text, quoted in args:
            values = [text]
            for _ in range(8):
                if not any(re.search(r"\$\{([A-Za-z0-9_.+-]+)\}", v) for v in values):
                    break
                grown = []
                for v in values:
                    m = re.search(r"\$\{([A-Za-z0-9_.+-]+)\}", v)
                    if not m or m.group(1) not in scope:
                        grown.append(v)
                        continue
                    given = scope[m.group(1)]
                    if not quoted and v == m.group(0):
                        grown.extend(given)
                    else:
                        grown.append(v[:m.start()] + ";".join(given) + v[m.end():])
                values = grown
            for v in values:
                if quoted:
                    out.append(v)
                else:
                    out.extend(p for p in v.split(";") if p)
        return out

    def read_cmake(self, folder, name):
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        rel = os.path.relpath(path, self.root)
        scope = self.scope(folder)
        top = os.path.dirname(self.root)
        for known, value in (("CMAKE_CURRENT_SOURCE_DIR", folder), ("CMAKE_CURRENT_LIST_DIR", folder),
                             ("CMAKE_SOURCE_DIR", top), ("PROJECT_SOURCE_DIR", top)):
            scope[known] = [value]
        in_function = 0
        for command, raw in commands(text):
            command = command.lower()
            if command in ("function", "macro"):
                in_function += 1
                continue
            if command in ("endfunction", "endmacro"):
                in_function = max(0, in_function - 1)
                continue
            args = self.expand(raw, scope)
            if (command == "file" and args and args[0] in ("GLOB", "GLOB_RECURSE")) \
                    or command == "aux_source_directory":
                self.problems.append(f"{rel}: {command}({args[0] if command == 'file' else ''}...) gathers sources "
                                     f"the check cannot read: name every source")
                continue
            if command == "set" and args:
                values = args[1:]
                for stop in ("CACHE", "PARENT_SCOPE"):
                    if stop in values:
                        values = values[:values.index(stop)]
                scope.setdefault(args[0], [])
                scope[args[0]] += [v for v in values if v not in scope[args[0]]]
            elif command == "list" and len(args) > 2 and args[0] in ("APPEND", "PREPEND", "INSERT"):
                values = args[3:] if args[0] == "INSERT" else args[2:]
                scope.setdefault(args[1], [])
                scope[args[1]] += [v for v in values if v not in scope[args[1]]]
            elif command == "foreach" and len(args) > 1 and args[1] != "RANGE":
                items = [a for a in args[1:] if a not in ("IN", "ITEMS", "LISTS", "ZIP_LISTS")]
                if "LISTS" in args[1:]:
                    items = [v for a in items for v in scope.get(a, [])]
                scope[args[0]] = items
            if in_function and command in JOINING and any("${" in a for a in args):
                self.problems.append(f"{rel}: {command} inside a function or macro: a join the check cannot read")
                continue
            self.read_command(rel, folder, command, args)

    def read_command(self, rel, folder, command, args):
        if not args:
            return
        target = args[0]
        if command in ("add_library", "add_executable"):
            if "ALIAS" in args[1:2]:
                self.aliases[target] = args[2] if len(args) > 2 else ""
                return
            self.defined[target] = folder
            if self.in_program_folder(folder):
                self.programs.add(target)
            self.add_sources(rel, folder, target, args[1:])
            self.joins.append((rel, folder, target, self.objects(args[1:]), "link"))
        elif command in PROGRAM_FUNCTIONS:
            for program in (target, target + "_replay"):
                self.defined[program] = folder
                self.programs.add(program)
            section, libs = None, []
            for arg in args[1:]:
                if arg.isupper() and re.fullmatch(r"[A-Z_]+", arg):
                    section = arg
                elif section == "SOURCES":
                    self.sources.setdefault(os.path.normpath(os.path.join(folder, arg)), target)
                elif section == "LIBS":
                    libs.append(arg)
            self.joins.append((rel, folder, target, libs, "link"))
        elif command == "add_custom_target":
            self.custom[target] = folder
            if "DEPENDS" in args:
                self.joins.append((rel, folder, target, args[args.index("DEPENDS") + 1:], "order"))
        elif command == "target_link_libraries":
            self.joins.append((rel, folder, target, [a for a in args[1:] if a not in LINK_KEYWORDS], "link"))
        elif command == "add_dependencies":
            self.joins.append((rel, folder, target, args[1:], "order"))
        elif command == "link_libraries":
            self.directory_links.append((folder, [a for a in args if a not in LINK_KEYWORDS]))
        elif command == "set_property" and target == "TARGET" and "PROPERTY" in args:
            at = args.index("PROPERTY")
            if "LINK_INTERFACE_MULTIPLICITY" in args[at + 1:at + 2]:
                self.problems.append(f"{rel}: LINK_INTERFACE_MULTIPLICITY (a cycle the linker goes round)")
            for named in args[1:at]:
                if named not in ("APPEND", "APPEND_STRING"):
                    self.joins.append((rel, folder, named, args[at + 2:], "link"))
        elif command == "set_target_properties" and "PROPERTIES" in args:
            at = args.index("PROPERTIES")
            pairs = args[at + 1:]
            if "LINK_INTERFACE_MULTIPLICITY" in pairs[0::2]:
                self.problems.append(f"{rel}: LINK_INTERFACE_MULTIPLICITY (a cycle the linker goes round)")
            for named in args[:at]:
                self.joins.append((rel, folder, named, pairs[1::2], "link"))
        elif command.startswith("target_"):
            if command == "target_sources":
                self.add_sources(rel, folder, self.aliases.get(target, target), args[1:])
            self.joins.append((rel, folder, target, self.objects(args[1:]), "link"))
        if command == "target_include_directories":
            scope = None
            for arg in args[1:]:
                if arg in ("PUBLIC", "PRIVATE", "INTERFACE"):
                    scope = arg
                elif scope in ("PUBLIC", "INTERFACE"):
                    self.exported.append((rel, folder, target, arg))
        elif command in ("set_property", "set_target_properties"):
            for at, arg in enumerate(args):
                if arg == "INTERFACE_INCLUDE_DIRECTORIES":
                    given = args[at + 1:] if command == "set_property" else args[at + 1:at + 2]
                    owner = args[1] if command == "set_property" else target
                    self.exported += [(rel, folder, owner, d) for d in given]

    def add_sources(self, rel, folder, target, args):
        for arg in args:
            if arg.endswith(SOURCE_SUFFIXES) and "$" not in arg:
                path = os.path.normpath(os.path.join(folder, arg))
                self.sources.setdefault(path, target)
                self.compiled.append((rel, target, path))

    @staticmethod
    def objects(args):
        """The targets a generator expression reads ($<TARGET_OBJECTS:x>, $<TARGET_FILE:x>, ...)."""
        named = []
        for arg in args:
            named += re.findall(r"\$<TARGET_[A-Z_]*:([A-Za-z0-9_.:+-]+)", arg)
        return named

    def named_targets(self, item):
        """Our targets an argument of a join names, inside generator expressions too."""
        found = []
        for word in re.findall(r"[A-Za-z0-9_.+-]+(?:::[A-Za-z0-9_.+-]+)*", item):
            word = self.aliases.get(word, word)
            if word in self.defined or word in self.custom:
                found.append(word)
        return found

    def node(self, target):
        """The node of the graph a target stands for: a custom target for the library of its folder."""
        if target in self.custom and target not in self.defined:
            return self.owner_of_folder(self.custom[target])
        return target

    def libraries(self):
        return [t for t in self.defined if t != UMBRELLA and t not in self.programs]

    def check_links(self):
        ours = set(self.libraries())
        for target in sorted(ours):
            if rank(target) is None:
                self.problems.append(f"{target}: library of no layer (give it one in {os.path.basename(__file__)})")
        self.links = {t: set() for t in self.defined}
        self.orders = {t: set() for t in self.defined}
        joins = list(self.joins)
        for folder, named in self.directory_links:
            for target, defined in self.defined.items():
                if defined == folder or defined.startswith(folder + os.sep):
                    rel = os.path.relpath(os.path.join(folder, "CMakeLists.txt"), self.root)
                    joins.append((rel, defined, target, named, "link"))
        for rel, folder, target, named, kind in joins:
            target = self.aliases.get(target, target)
            source = self.node(target)
            if source is None or source not in self.defined:
                continue
            if source not in self.programs and source != UMBRELLA and self.defined[source] != folder:
                self.problems.append(f"{rel}: joins into {source}, which another folder defines")
            for item in named:
                # a variable the check does not know, where it can stand for a target
                if "/" not in item and re.search(r"\$\{(?!CMAKE_)[^}]*\}|\$ENV\{", item):
                    self.problems.append(f"{rel}: {target} joins \"{item}\", which the check cannot read")
                    continue
                for other in self.named_targets(item):
                    other = self.node(other)
                    if other is None or other == source:
                        continue
                    self.join(rel, source, other, kind)

    def join(self, rel, source, other, kind):
        (self.links if kind == "link" else self.orders)[source].add(other)
        if source in self.programs:
            if other == UMBRELLA:
                self.problems.append(f"{rel}: {source} uses the umbrella {UMBRELLA}, which only the application may")
            return
        if source == UMBRELLA:
            return
        if other == UMBRELLA:
            if source not in APPLICATION:
                self.problems.append(f"{rel}: {source} uses the umbrella {UMBRELLA}, which only the application may")
            return
        if other in self.programs:
            self.problems.append(f"{rel}: {source} uses {other}, a test, benchmark or fuzz program or its support")
            return
        low, high = rank(source), rank(other)
        if low is not None and high is not None and high >= low:
            self.problems.append(f"{rel}: {source} ({place(source)}) uses {other} ({place(other)})")

    def check_cycles(self):
        nodes = set(self.libraries()) | {UMBRELLA}
        graph = {t: (self.links.get(t, set()) | self.orders.get(t, set())) & nodes for t in nodes}
        for part in cycles(graph):
            cycle = cycle_through(graph, part)
            text = "cycle between libraries: " + " -> ".join(cycle + [cycle[0]])
            if len(part) > len(cycle):
                text += f" (in a knot of {len(part)}: {', '.join(part)})"
            self.problems.append(text)

    def owner_of_folder(self, folder):
        while folder == self.root or folder.startswith(self.root + os.sep):
            here = [t for t, f in self.defined.items() if f == folder and rank(t) is not None]
            if len(here) == 1:
                return here[0]
            named = [t for t in here if t == "vantrel_" + os.path.relpath(folder, self.root).replace(os.sep, "_")]
            if named:
                return named[0]
            folder = os.path.dirname(folder)
        return None

    def owner(self, path):
        """The library a file belongs to; None for a program's file or one of no library."""
        if self.in_program_folder(path):
            return None
        if path in self.sources:
            return self.sources[path] if self.sources[path] not in self.programs else None
        stem = os.path.splitext(path)[0]
        for suffix in SOURCE_SUFFIXES:
            if stem + suffix in self.sources:
                t = self.sources[stem + suffix]
                return t if t not in self.programs else None
        return self.owner_of_folder(os.path.dirname(path))

    def reachable(self, target):
        seen, todo = set(), [target]
        while todo:
            for w in self.links.get(todo.pop(), ()):
                if w not in seen:
                    seen.add(w)
                    todo.append(w)
        return seen

    def check_includes(self):
        reach = {t: self.reachable(t) for t in self.libraries()}
        files, by_name = [], {}
        for folder, dirs, names in os.walk(self.root):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, name)
                    files.append(path)
                    by_name.setdefault(name, []).append(path)
        for path in files:
            mine = self.owner(path)
            program = self.in_program_folder(path)
            if not program and (mine is None or rank(mine) is None):
                continue
            rel = os.path.relpath(path, self.root)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if path.endswith(".ui"):
                included = [(name, f"<header>{name}</header>", True) for name in FORM_HEADER.findall(text)]
            else:
                included = [(q or a, f'"{q}"' if q else f"<{a}>", bool(q)) for q, a in INCLUDE.findall(text)]
            for name, shown, quoted in included:
                found, how = self.resolve(path, name, quoted, by_name)
                if not found:
                    continue
                if program:
                    self.check_bare(rel, path, shown, None, found, how)
                    continue
                if any(self.in_program_folder(p) for p in found):
                    self.problems.append(f"{rel}: includes {shown}, a file of a test, benchmark or fuzz program")
                    continue
                owners = sorted({self.owner(p) or "" for p in found})
                if len(owners) > 1:
                    self.problems.append(f"{rel}: includes {shown}, which names a file of each of "
                                         f"{', '.join(o or 'no library' for o in owners)}")
                    continue
                self.check_bare(rel, path, shown, mine, found, how)
                theirs = owners[0]
                if not theirs or rank(theirs) is None or theirs == mine:
                    continue
                if rank(theirs) >= rank(mine):
                    self.problems.append(f"{rel}: includes {shown} of {theirs} ({place(theirs)}) "
                                         f"from {mine} ({place(mine)})")
                elif theirs not in reach.get(mine, ()):
                    self.problems.append(f"{rel}: includes {shown} of {theirs}, which {mine} does not link")

    def outside_names(self):
        """The header names the project holds outside the IDE's folder (its test support,
        the converter's libraries): a bare one of those may mean that header."""
        if not hasattr(self, "_outside"):
            self._outside = set()
            top = os.path.dirname(self.root)
            if os.path.isfile(os.path.join(top, "CMakeLists.txt")):
                for folder, dirs, names in os.walk(top):
                    dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"
                               and os.path.join(folder, d) != self.root]
                    self._outside.update(n for n in names if n.endswith((".h", ".hpp")))
        return self._outside

    def check_bare(self, rel, path, shown, mine, found, how):
        """An include from outside a library's own sources names the header with its folder
        from the IDE's folder: a bare name or a path from beside compiles only through the
        include directory (or the place) of one library."""
        if how == "root" or len(found) != 1:
            return
        if how == "name" and os.path.basename(found[0]) in self.outside_names():
            return
        header = found[0]
        if os.path.dirname(header) == os.path.dirname(path):
            return
        if mine is not None and self.owner(header) == mine:
            return
        way = "a bare name" if how == "name" else "a path from beside it"
        rooted = os.path.relpath(header, self.root).replace(os.sep, "/")
        self.problems.append(f'{rel}: includes {shown} through {way}: write "{rooted}" from the IDE\'s folder')

    def resolve(self, includer, included, quoted, by_name):
        """The files of the tree an include can mean, and how: beside the includer (quoted),
        from the IDE's folder, else every file of that name whose path ends so."""
        bases = ([(os.path.dirname(includer), "beside")] if quoted else []) + [(self.root, "root")]
        for base, how in bases:
            candidate = os.path.normpath(os.path.join(base, included))
            if os.path.isfile(candidate) and candidate.startswith(self.root + os.sep):
                return [candidate], how
        found = by_name.get(os.path.basename(included), [])
        return [p for p in found if p.endswith(os.sep + os.path.normpath(included))], "name"

    def check_exports(self):
        """No include directory in the tree is handed to others but the IDE's folder itself."""
        top = os.path.dirname(self.root)
        for rel, folder, target, directory in self.exported:
            if re.search(r"\$\{(CMAKE_|PROJECT_)?[A-Z_]*BINARY_DIR\}", directory):
                continue  # generated headers
            d = re.sub(r"^\$<BUILD_INTERFACE:(.*)>$", r"\1", directory)
            for name, value in (("CMAKE_CURRENT_SOURCE_DIR", folder), ("CMAKE_CURRENT_LIST_DIR", folder),
                                ("CMAKE_SOURCE_DIR", top), ("PROJECT_SOURCE_DIR", top)):
                d = d.replace("${" + name + "}", value)
            if "$" in d:
                self.problems.append(f'{rel}: {target} exports "{directory}", which the check cannot read')
                continue
            path = os.path.normpath(os.path.join(folder, d))
            if path.startswith(self.root + os.sep):
                shown = os.path.relpath(path, self.root).replace(os.sep, "/")
                self.problems.append(f"{rel}: {target} exports {shown}/ as an include directory: only the "
                                     f"IDE's folder is one for others, a library's own folder is private to it")

    def check(self):
        self.check_exports()
        self.check_sources()
        self.check_links()
        self.check_cycles()
        self.check_includes()
        return self.problems



def cycles(graph):
    """The strongly connected parts of more than one node (Tarjan)."""
    index, low, stack, on_stack, parts = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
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
            if len(part) > 1:
                parts.append(sorted(part))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return parts


def cycle_through(graph, part):
    """A shortest cycle from the first node of a strongly connected part back to it."""
    start, members = part[0], set(part)
    paths, seen = [[start]], {start}
    while paths:
        path = paths.pop(0)
        for w in sorted(graph.get(path[-1], ())):
            if w == start:
                return path
            if w in members and w not in seen:
                seen.add(w)
                paths.append(path + [w])
    return part


def self_test():
    """Builds small trees with one fault each and expects the check to name what it should."""
    good = {
        "CMakeLists.txt": "add_library(vantrel_ide INTERFACE)\n"
                          "add_library(vantrel_app STATIC app/App.cpp)\n"
                          "target_link_libraries(vantrel_app PUBLIC vantrel_ide)\n",
        "app/App.cpp": '#include "compile/Build.h"\n#include <online/Link.h>\n',
        "foundation/CMakeLists.txt": "add_library(vantrel_foundation STATIC Base.h Base.cpp Form.ui)\n"
                                     "target_include_directories(vantrel_foundation PUBLIC "
                                     "${CMAKE_CURRENT_SOURCE_DIR}/.. PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})\n"
                                     "target_link_libraries(vantrel_ide INTERFACE vantrel_foundation)\n",
        "foundation/Base.h": "#pragma once\n#include <vector>\n#include <QString>\n",
        "foundation/Base.cpp": '#include "Base.h"\n',
        "foundation/Form.ui": "<ui><customwidget><header>Base.h</header></customwidget></ui>\n",
        "online/CMakeLists.txt": "# the link\nadd_library(vantrel_online STATIC Link.h Link.cpp sub/Deep.cpp)\n"
                                 "target_include_directories(vantrel_online PRIVATE \"${CMAKE_CURRENT_SOURCE_DIR}\")\n"
                                 "target_link_libraries(vantrel_online PUBLIC vantrel_foundation Qt5::Core)\n"
                                 "target_link_libraries(vantrel_ide INTERFACE vantrel_online)\n",
        "online/Link.h": '#pragma once\n#include "foundation/Base.h"\n',
        "online/sub/Deep.cpp": '#include "Link.h"\n',
        "online/Link.cpp": '#include "Link.h"\n#include "foundation/Base.h"\n',
        "online/tests/CMakeLists.txt": "add_executable(vantrel_online_tests LinkTest.cpp)\n"
                                       "target_link_libraries(vantrel_online_tests vantrel_online vantrel_support)\n"
                                       "add_library(vantrel_support STATIC Support.h)\n",
        "online/tests/LinkTest.cpp": '#include "online/Link.h"\n#include "Support.h"\n',
        "online/tests/Support.h": "#pragma once\n",
        "compile/CMakeLists.txt": "set(compile_uses vantrel_online)\n"
                                  "add_library(vantrel_compile STATIC Build.h Build.cpp)\n"
                                  "target_link_libraries(vantrel_compile PUBLIC ${compile_uses} "
                                  "$<$<BOOL:ON>:vantrel_foundation>)\n"
                                  "target_include_directories(vantrel_compile PUBLIC "
                                  "${CMAKE_CURRENT_BINARY_DIR}/vantrel_compile_autogen/include)\n"
                                  "target_link_libraries(vantrel_ide INTERFACE vantrel_compile)\n"
                                  "noxa_add_benchmark(vantrel_compile_bench SOURCES bench/B.cpp "
                                  "LIBS vantrel_compile)\n",
        "compile/Build.h": '#pragma once\n#include <online/Link.h>\n',
        "compile/Build.cpp": '#include "Build.h"\n',
        "compile/bench/B.cpp": '#include "compile/Build.h"\n',
    }

    def upward(where, user, used):
        return f"{where}: {user} ({place(user)}) uses {used} ({place(used)})"

    def cycle(*path):
        return "cycle between libraries: " + " -> ".join(path + (path[0],))

    def bare(where, shown, rooted, way="a bare name"):
        return f'{where}: includes {shown} through {way}: write "{rooted}" from the IDE\'s folder'

    def exported(where, target, folder):
        return (f"{where}: {target} exports {folder}/ as an include directory: only the IDE's folder "
                f"is one for others, a library's own folder is private to it")

    f, o, c = "vantrel_foundation", "vantrel_online", "vantrel_compile"
    faults = [
        ("cycle", {"foundation/CMakeLists.txt": good["foundation/CMakeLists.txt"]
                   + "target_link_libraries(vantrel_foundation PUBLIC vantrel_online)\n"},
         [cycle(f, o), upward("foundation/CMakeLists.txt", f, o)]),
        ("link within a step", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                + "add_library(vantrel_modbus STATIC Bus.cpp)\n"
                                  "target_link_libraries(vantrel_modbus PUBLIC vantrel_online)\n"},
         [upward("online/CMakeLists.txt", "vantrel_modbus", o)]),
        ("link from another folder", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                      + "target_link_libraries(vantrel_foundation PUBLIC Qt5::Widgets)\n"},
         ["online/CMakeLists.txt: joins into vantrel_foundation, which another folder defines"]),
        ("multiplicity", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                          + "set_property(TARGET vantrel_online PROPERTY LINK_INTERFACE_MULTIPLICITY 3)\n"},
         ["online/CMakeLists.txt: LINK_INTERFACE_MULTIPLICITY (a cycle the linker goes round)"]),
        ("upward include", {"foundation/Base.cpp": '#include "Base.h"\n#include "Link.h"\n'},
         ['foundation/Base.cpp: includes "Link.h" of vantrel_online (services, step 1) '
          'from vantrel_foundation (foundation)', bare("foundation/Base.cpp", '"Link.h"', "online/Link.h")]),
        ("qualified upward include", {"foundation/Base.h": '#pragma once\n#include "online/Link.h"\n'},
         ['foundation/Base.h: includes "online/Link.h" of vantrel_online (services, step 1) '
          'from vantrel_foundation (foundation)']),
        ("header not listed", {"foundation/Extra.h": '#include "Link.h"\n'},
         ['foundation/Extra.h: includes "Link.h" of vantrel_online (services, step 1) '
          'from vantrel_foundation (foundation)', bare("foundation/Extra.h", '"Link.h"', "online/Link.h")]),
        ("include of a library not linked",
         {"online/CMakeLists.txt": good["online/CMakeLists.txt"] + "add_library(vantrel_compile STATIC Build.cpp)\n",
          "online/Build.cpp": '#include "Link.h"\n', "compile/CMakeLists.txt": ""},
         ['online/Build.cpp: includes "Link.h" of vantrel_online, which vantrel_compile does not link']),
        ("library without layer", {"other/CMakeLists.txt": "add_library(vantrel_other STATIC Other.cpp)\n"},
         ["vantrel_other: library of no layer (give it one in check-layers.py)"]),
        # The umbrella links every library: used by one, it hides the cycle and excuses every include.
        ("umbrella from a library", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                     + "target_link_libraries(vantrel_online PUBLIC vantrel_ide)\n",
                                     "online/Link.cpp": '#include "Link.h"\n#include "compile/Build.h"\n'},
         ["online/CMakeLists.txt: vantrel_online uses the umbrella vantrel_ide, which only the application may",
          cycle(c, o, "vantrel_ide"),
          'online/Link.cpp: includes "compile/Build.h" of vantrel_compile (services, step 2) '
          'from vantrel_online (services, step 1)']),
        ("umbrella from a test", {"online/tests/CMakeLists.txt": good["online/tests/CMakeLists.txt"]
                                  + "target_link_libraries(vantrel_online_tests vantrel_ide)\n"},
         ["online/tests/CMakeLists.txt: vantrel_online_tests uses the umbrella vantrel_ide, "
          "which only the application may"]),
        ("angle-bracket include", {"foundation/Base.cpp": '#include "Base.h"\n#include <Link.h>\n'},
         ['foundation/Base.cpp: includes <Link.h> of vantrel_online (services, step 1) '
          'from vantrel_foundation (foundation)', bare("foundation/Base.cpp", "<Link.h>", "online/Link.h")]),
        ("qualified angle-bracket include", {"foundation/Base.cpp": '#include <online/Link.h>\n'},
         ['foundation/Base.cpp: includes <online/Link.h> of vantrel_online (services, step 1) '
          'from vantrel_foundation (foundation)']),
        ("form header", {"foundation/Form.ui": "<ui><customwidget><header>Link.h</header></customwidget></ui>\n"},
         ['foundation/Form.ui: includes <header>Link.h</header> of vantrel_online (services, step 1) '
          'from vantrel_foundation (foundation)',
          bare("foundation/Form.ui", "<header>Link.h</header>", "online/Link.h")]),
        ("include of a test file", {"online/Link.cpp": '#include "Link.h"\n#include "tests/Support.h"\n'},
         ['online/Link.cpp: includes "tests/Support.h", a file of a test, benchmark or fuzz program']),
        ("include of a name two libraries hold", {"compile/Link.h": "#pragma once\n",
                                                  "app/App.cpp": '#include "compile/Build.h"\n#include <Link.h>\n'},
         ['app/App.cpp: includes <Link.h>, which names a file of each of vantrel_compile, vantrel_online',
          'online/sub/Deep.cpp: includes "Link.h", which names a file of each of vantrel_compile, vantrel_online']),
        # One include root: a library's own folder is private to it, and what others include carries its folder.
        ("library exporting its folder", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                          + "target_include_directories(vantrel_online PUBLIC "
                                            "${CMAKE_CURRENT_SOURCE_DIR})\n"},
         [exported("online/CMakeLists.txt", o, "online")]),
        ("folder exported beside the root", {"foundation/CMakeLists.txt": good["foundation/CMakeLists.txt"]
                                             + "target_include_directories(vantrel_foundation INTERFACE "
                                               "\"${CMAKE_CURRENT_LIST_DIR}\" $<BUILD_INTERFACE:../online>)\n"},
         [exported("foundation/CMakeLists.txt", f, "foundation"), exported("foundation/CMakeLists.txt", f, "online")]),
        ("test support exporting its folder", {"online/tests/CMakeLists.txt": good["online/tests/CMakeLists.txt"]
                                               + "target_include_directories(vantrel_support INTERFACE .)\n"},
         [exported("online/tests/CMakeLists.txt", "vantrel_support", "online/tests")]),
        ("folder exported through a property", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                                + "set_property(TARGET vantrel_online APPEND PROPERTY "
                                                  "INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_SOURCE_DIR})\n"},
         [exported("online/CMakeLists.txt", o, "online")]),
        ("bare include of a lower library", {"compile/Build.cpp": '#include "Build.h"\n#include "Link.h"\n'},
         [bare("compile/Build.cpp", '"Link.h"', "online/Link.h")]),
        ("path from beside into another library", {"compile/Build.cpp": '#include "../online/Link.h"\n'},
         [bare("compile/Build.cpp", '"../online/Link.h"', "online/Link.h", "a path from beside it")]),
        ("bare include from a test", {"online/tests/LinkTest.cpp": '#include "Link.h"\n#include "Support.h"\n'},
         [bare("online/tests/LinkTest.cpp", '"Link.h"', "online/Link.h")]),
        ("bare name also held outside the IDE", {"../CMakeLists.txt": "add_subdirectory(ide)\n",
                                                 "../support/Support.h": "#pragma once\n",
                                                 "compile/bench/B.cpp": '#include "Support.h"\n'}, []),
        ("bare include of another folder's test support",
         {"compile/bench/B.cpp": '#include "compile/Build.h"\n#include "Support.h"\n'},
         [bare("compile/bench/B.cpp", '"Support.h"', "online/tests/Support.h")]),
    ]
    # Each way a CMake file can join the foundation to the library above it.
    joins = [
        ("variable", "set(uses vantrel_online)\ntarget_link_libraries(vantrel_foundation PUBLIC ${uses})\n"),
        ("variable of the folder above", "target_link_libraries(vantrel_foundation PUBLIC ${from_above})\n"),
        ("list", "list(APPEND uses Qt5::Core vantrel_online)\ntarget_link_libraries(vantrel_foundation ${uses})\n"),
        ("foreach", "foreach(t vantrel_foundation)\n  target_link_libraries(${t} PRIVATE vantrel_online)\n"
                    "endforeach()\n"),
        ("generator expression", "target_link_libraries(vantrel_foundation PUBLIC "
                                 "$<$<CONFIG:Debug>:Qt5::Core;vantrel_online>)\n"),
        ("link-only expression", "target_link_libraries(vantrel_foundation PRIVATE $<LINK_ONLY:vantrel_online>)\n"),
        ("object files", "target_sources(vantrel_foundation PRIVATE $<TARGET_OBJECTS:vantrel_online>)\n"),
        ("alias", "add_library(noxa::online ALIAS vantrel_online)\n"
                  "target_link_libraries(vantrel_foundation PUBLIC noxa::online)\n"),
        ("old signature", "target_link_libraries(vantrel_foundation LINK_INTERFACE_LIBRARIES vantrel_online)\n"),
        ("dependency", "add_dependencies(vantrel_foundation vantrel_online)\n"),
        ("property", "set_property(TARGET vantrel_foundation APPEND PROPERTY INTERFACE_LINK_LIBRARIES "
                     "vantrel_online)\n"),
        ("target properties", "set_target_properties(vantrel_foundation PROPERTIES LINK_LIBRARIES vantrel_online)\n"),
        ("folder links", "link_libraries(vantrel_online)\n"),
    ]
    for name, line in joins:
        faults.append((f"join through {name}",
                       {"CMakeLists.txt": "set(from_above vantrel_online)\n" + good["CMakeLists.txt"],
                        "foundation/CMakeLists.txt": good["foundation/CMakeLists.txt"] + line},
                       [cycle(f, o), upward("foundation/CMakeLists.txt", f, o)]))
    for folder in sorted(PROGRAM_FOLDERS):
        faults.append((f"join written in {folder}/",
                       {f"foundation/{folder}/CMakeLists.txt":
                        "target_link_libraries(vantrel_foundation PUBLIC vantrel_online)\n"},
                       [cycle(f, o), upward(f"foundation/{folder}/CMakeLists.txt", f, o),
                        f"foundation/{folder}/CMakeLists.txt: joins into {f}, which another folder defines"]))
    faults += [
        ("dependency on a custom target", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                           + "add_custom_target(vantrel_tables ALL)\n",
                                           "foundation/CMakeLists.txt": good["foundation/CMakeLists.txt"]
                                           + "add_dependencies(vantrel_foundation vantrel_tables)\n"},
         [cycle(f, o), upward("foundation/CMakeLists.txt", f, o)]),
        ("unreadable variable", {"foundation/CMakeLists.txt": good["foundation/CMakeLists.txt"]
                                 + "target_link_libraries(vantrel_foundation PUBLIC ${elsewhere})\n"},
         ['foundation/CMakeLists.txt: vantrel_foundation joins "${elsewhere}", which the check cannot read']),
        ("join inside a function", {"foundation/CMakeLists.txt": good["foundation/CMakeLists.txt"]
                                    + "function(join a b)\n  target_link_libraries(${a} PUBLIC ${b})\n"
                                      "endfunction()\njoin(vantrel_foundation vantrel_online)\n"},
         ["foundation/CMakeLists.txt: target_link_libraries inside a function or macro: "
          "a join the check cannot read"]),
        ("source of another library's folder",
         {"compile/CMakeLists.txt": good["compile/CMakeLists.txt"].replace("Build.cpp)", "Build.cpp ../online/Flow.cpp)"),
          "online/Flow.cpp": '#include "online/Link.h"\n'},
         ["compile/CMakeLists.txt: vantrel_compile compiles online/Flow.cpp, a source of vantrel_online's folder"]),
        ("source of another library's folder added later",
         {"compile/CMakeLists.txt": good["compile/CMakeLists.txt"]
          + "target_sources(vantrel_compile PRIVATE ../online/Flow.cpp)\n",
          "online/Flow.cpp": '#include "online/Link.h"\n'},
         ["compile/CMakeLists.txt: vantrel_compile compiles online/Flow.cpp, a source of vantrel_online's folder"]),
        ("source of another library's folder from the project's root",
         {"compile/CMakeLists.txt": good["compile/CMakeLists.txt"].replace(
             "Build.cpp)", "Build.cpp ${CMAKE_SOURCE_DIR}/ide/online/Flow.cpp)"),
          "online/Flow.cpp": '#include "online/Link.h"\n'},
         ["compile/CMakeLists.txt: vantrel_compile compiles online/Flow.cpp, a source of vantrel_online's folder"]),
        ("sources through a glob",
         {"online/CMakeLists.txt": "file(GLOB link_sources ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\n"
                                   + good["online/CMakeLists.txt"]},
         ["online/CMakeLists.txt: file(GLOB...) gathers sources the check cannot read: name every source"]),
        ("library using the project's test support",
         {"../CMakeLists.txt": "add_subdirectory(ide)\nadd_subdirectory(tests/support)\n",
          "../tests/support/CMakeLists.txt": "add_library(noxa_test_support STATIC TestSupport.cpp)\n",
          "online/CMakeLists.txt": good["online/CMakeLists.txt"]
          + "target_link_libraries(vantrel_online PRIVATE noxa_test_support)\n"},
         ["online/CMakeLists.txt: vantrel_online uses noxa_test_support, a test, benchmark or fuzz program "
          "or its support"]),
        ("join outside the IDE's folder",
         {"../CMakeLists.txt": "add_subdirectory(ide)\nadd_executable(tool Tool.cpp)\n"
                               "target_link_libraries(tool vantrel_online)\n"
                               "target_link_libraries(vantrel_online PUBLIC vantrel_compile)\n"},
         ["../CMakeLists.txt: joins into vantrel_online, which the IDE's folder defines, from outside it"]),
        ("library using test support", {"online/CMakeLists.txt": good["online/CMakeLists.txt"]
                                        + "target_link_libraries(vantrel_online PRIVATE vantrel_support)\n"},
         ["online/CMakeLists.txt: vantrel_online uses vantrel_support, a test, benchmark or fuzz program "
          "or its support"]),
    ]
    failures = 0
    for name, changes, expected in [("sound tree", {}, [])] + faults:
        with tempfile.TemporaryDirectory() as top:
            root = os.path.join(top, "ide")
            for rel, text in {**good, **changes}.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as out:
                    out.write(text)
            found = Tree(root).check()
        if sorted(found) != sorted(expected):
            failures += 1
            print(f"self-test '{name}':\n  expected {sorted(expected)}\n  found    {sorted(found)}")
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
