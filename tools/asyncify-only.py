#!/usr/bin/env python3
"""The page's ASYNCIFY_ONLY list: the functions that may be on the stack while
the console waits for a key (the one import that sleeps), one a line.

    asyncify-only.py OUT NM OBJECT...

OBJECTs are those of the layers that see the console (console, screens,
shell, the terminal backend, main): the layers below it never reach the wait,
and take no callback that does. The standard library's and CLI11's
functions compiled into those objects are left out, but for what calls a
callable back (std::function's targets, std::invoke, std::visit), which
patterns keep. Asyncify then instruments only these, not the workbook's
libraries, the sheets' code or the game data's, which it otherwise takes
to reach the wait through each indirect call and each call that may throw.
"""
import subprocess
import sys

# The standard library's ways of calling a callable back, as wildcards.
CALLBACKS = [
    "std::__2::__function::__func<*>::operator()*",
    "std::__2::__function::__value_func<*>::operator()*",
    "std::__2::function<*>::operator()*",
    "*std::__2::__invoke*",
    "std::__2::__variant_detail::*",
    # emscripten's own wrappers of the imports that call back in: invoke_*
    # with 64-bit values (legalised), and the table's calls.
    "legalfunc$invoke_*",
    "dynCall_*",
    # The C runtime's way into main.
    "main",
    "__main_argc_argv",
    "__original_main",
    "__main_void",
]


def names(nm, objects):
    out = subprocess.run([nm, "-C", "--defined-only", *objects], check=True, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in ("T", "t", "W", "w"):
            yield parts[2]


def qualified(name):
    """The function's own name, without its return type and arguments."""
    s = name.replace("(anonymous namespace)", "anonymous").replace("operator ", "operator_")
    depth, start = 0, 0
    for i, c in enumerate(s):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == " " and depth == 0:
            start = i + 1
        elif c == "(" and depth == 0:
            return s[start:i]
    return s[start:]


def pattern(name):
    # emcc reads '.' as ' ' in these lists and binaryen splits them at
    # commas: both become wildcards, which match the same name.
    return name.replace(", ", "*").replace(",", "*").replace(".", "*")


def main():
    out, nm, objects = sys.argv[1], sys.argv[2], sys.argv[3:]
    keep = set(CALLBACKS)
    for name in names(nm, objects):
        # Data (typeinfo and the like) is no function; binaryen cannot read
        # a list with an operator's lone < or >.
        if name.startswith(("typeinfo ", "vtable ", "VTT ", "guard ")) or "[" in name or \
           name.count("<") != name.count(">"):
            continue
        # By the function's own name: its return type and arguments may
        # well be the library's.
        if qualified(name).startswith(("std::", "CLI::", "decltype")):
            continue
        keep.add(pattern(name))
    with open(out, "w") as f:
        f.write("\n".join(sorted(keep)) + "\n")


if __name__ == "__main__":
    main()
