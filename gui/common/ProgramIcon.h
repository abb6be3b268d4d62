#pragma once

#include <QIcon>

// The program's icon: the built-in images of res/icons in every size, unless
// a satellite resource file supplied its own.
QIcon ProgramIcon();
void SetProgramIcon(const QIcon& icon);
