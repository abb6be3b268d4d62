#pragma once

// Qt's own file dialogs keep their history, last folder and view in a
// settings file of their own when they close. The program keeps only the
// settings of gui/common/UserSettings.h, so that state is sent nowhere. Call
// once, on the window thread, after the application object exists and
// before any file dialog opens.
void KeepDialogStateUnstored();
