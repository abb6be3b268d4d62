#pragma once

#include <QString>

// A test hook, for the real-desktop test (tests/desktop/real_desktop.py)
// only: the program itself has no use for it. Clicks there need the places
// of the controls, which the window system does not tell, so the program
// writes a picture of its windows: every visible window with its named
// controls, their global positions, their texts and the room each text has,
// and every open menu with its items.
// Written as JSON to one file, replaced whole every 100 ms. The test turns it
// on through the FENROW_TEST_GEOMETRY_FILE environment variable; without it
// nothing runs. The test reads the file's fields by name, so they stay as
// they are. Window thread only.
void StartGeometryExportForTesting();

// The picture as JSON text, as the export writes it.
QString DescribeWindowsAsJson();
