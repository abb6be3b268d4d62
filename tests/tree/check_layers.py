#!/usr/bin/env python3
"""Checks that the tree's folders depend one way, as CONTRIBUTING.md writes
them down: every quoted include names a folder at or below the including
folder's place in its order, and no two sources of one folder include each
other's unit (Thing.h with Thing.cpp and Thing-<system>.cpp), however
roundabout.

Usage: check_layers.py [repository top]   Prints each violation; exit 1 if any.
"""
import os
import re
import sys

# Each list runs from the bottom up: a folder may include the folders before
# it and itself, never one after it.
ORDERS = [
    ['core/platform', 'core/res', 'core/camera', 'core/log', 'core/run', 'core/list', 'core/app'],
    ['gui/platform', 'gui/common', 'gui/log', 'gui/main', 'gui/app'],
]
# What each program may include besides its own folders.
MAY_USE = {
    'core': [],
    'gui': ['core'],
    'cli': ['core'],
    'tools/camsim': [],
}
# Headers that depend on nothing and hold a vocabulary: anyone may name them.
VOCABULARY = {
    'core/camera/CardCodes.h',
    'core/log/LogCodes.h',
}
# The resources the build embeds, which anyone may read.
GENERATED = 'res/'
# platform and res share the bottom of the core.
SAME_LEVEL = {('core/platform', 'core/res'), ('core/res', 'core/platform')}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    return os.path.dirname(path)


def program_of(path):
    for program in sorted(MAY_USE, key=len, reverse=True):
        if path.startswith(program + '/'):
            return program
    return None


def place(folder):
    for order in ORDERS:
        if folder in order:
            return order, order.index(folder)
    return None, None


def unit_of(path):
    name = os.path.basename(path)
    stem = name.rsplit('.', 1)[0]
    # A unit's system sources and its private header (ThingImpl.h,
    # ThingDetail.h) belong to it.
    stem = re.sub(r'-(posix|win32|dbus|openssl)$', '', stem)
    stem = re.sub(r'(Impl|Detail)$', '', stem)
    return os.path.join(folder_of(path), stem)


def sources(top):
    for program in MAY_USE:
        for dirpath, _, files in os.walk(os.path.join(top, program)):
            for name in files:
                if name.endswith(('.h', '.cpp')):
                    full = os.path.join(dirpath, name)
                    yield os.path.relpath(full, top).replace(os.sep, '/'), full


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    problems = []
    unit_edges = {}
    for path, full in sources(top):
        with open(full, encoding='utf-8', errors='replace') as f:
            includes = INCLUDE.findall(f.read())
        program = program_of(path)
        here = folder_of(path)
        order, level = place(here)
        for included in includes:
            if included.startswith(GENERATED):
                continue
            target_program = program_of(included)
            there = folder_of(included)
            if target_program is None:
                problems.append(f'{path}: includes "{included}", which no product program owns')
                continue
            if target_program != program:
                if target_program not in MAY_USE[program] and included not in VOCABULARY:
                    problems.append(f'{path}: includes "{included}"; {program}/ may not use {target_program}/')
                continue
            if there == here:
                if unit_of(included) != unit_of(path):
                    unit_edges.setdefault(unit_of(path), set()).add(unit_of(included))
                continue
            if included in VOCABULARY or (here, there) in SAME_LEVEL:
                continue
            their_order, their_level = place(there)
            if order is None or their_order is not order:
                continue
            if their_level > level:
                problems.append(f'{path}: includes "{included}", from {there}/, which comes after {here}/')
    # Circles between the units of one folder.
    for start in sorted(unit_edges):
        stack = [(start, [start])]
        seen = set()
        while stack:
            unit, trail = stack.pop()
            for nxt in sorted(unit_edges.get(unit, ())):
                if nxt == start:
                    circle = ' -> '.join(trail + [start])
                    if min(trail) == start:
                        problems.append(f'circle: {circle}')
                elif nxt not in seen:
                    seen.add(nxt)
                    stack.append((nxt, trail + [nxt]))
    for problem in sorted(set(problems)):
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
