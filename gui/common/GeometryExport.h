#pragma once

#include <QString>

// A picture of the windows for the real-desktop tests: every visible window
// with its named controls, their global positions, their texts and the room
// each text has. Written as JSON to one file, replaced whole every 100 ms.
// Only a test turns it on, through the FENROW_TEST_GEOMETRY_FILE environment
// variable; without it nothing runs. Window thread only.
void StartGeometryExportFromEnvironment();

// The picture as JSON text, for the export and its own test.
QString DescribeWindowsAsJson();
