#!/usr/bin/env python3
"""Prints, as JSON, what a screen reader finds in the windows of one process.

Reads the accessibility tree over AT-SPI (the accessibility bus of the
session in DBUS_SESSION_BUS_ADDRESS), as a screen reader does, so that the
real-desktop test can check names, labels and row texts without touching a
widget. Needs Python's GObject bindings with Atspi 2.0 (Debian:
python3-gi gir1.2-atspi-2.0), which real_desktop.py looks for.

usage: atspi_tree.py PID

Output: {"nodes": [...]} with one node per accessible: role, name,
relations ([[relation, target name, target role], ...]) and, for tables,
"cells": the name of every cell of the first column, row by row.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Widgets a dialog of this program holds, many times over; far more than
# one window has.
MAX_NODES = 2000


def relations_of(node):
    found = []
    for relation in node.get_relation_set() or []:
        kind = Atspi.RelationType(relation.get_relation_type()).value_nick
        for index in range(relation.get_n_targets()):
            target = relation.get_target(index)
            found.append([kind, target.get_name(), target.get_role_name()])
    return found


def first_column(node):
    table = node.get_table_iface() if hasattr(node, "get_table_iface") else None
    if table is None:
        return None
    cells = []
    for row in range(table.get_n_rows()):
        cell = table.get_accessible_at(row, 0)
        cells.append(cell.get_name() if cell else None)
    return cells


def walk(node, out):
    if node is None or len(out) >= MAX_NODES:
        return
    entry = {"role": node.get_role_name(), "name": node.get_name(), "relations": relations_of(node)}
    cells = first_column(node)
    if cells is not None:
        entry["cells"] = cells
        out.append(entry)
        return  # the cells are the table's children
    out.append(entry)
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), out)


def main():
    pid = int(sys.argv[1])
    Atspi.init()
    desktop = Atspi.get_desktop(0)
    nodes = []
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None:
            continue
        try:
            if application.get_process_id() != pid:
                continue
        except gi.repository.GLib.Error:
            continue
        walk(application, nodes)
    json.dump({"nodes": nodes}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
