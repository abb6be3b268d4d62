#pragma once

#include <QString>

// The caption suffix of this copy: empty for the first copy (and before
// start-up has claimed a slot), " (n)" for the copy in slot n = 2 to 10.
// The main window appends it to the program title, the log window to
// string 103.
QString GetInstanceSuffix();

// This copy's instance number, 1 to 10; 0 until start-up has claimed a slot.
int GetInstanceNumber();
