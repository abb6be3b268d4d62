#pragma once

#include <functional>

class QObject;

// True on the window thread: the thread of the application object, which
// every window of the program belongs to. For Q_ASSERT at the start of the
// functions that may be called there only; true as well before there is an
// application object, when there are no windows and no run.
[[nodiscard]] bool IsWindowThread();

// Runs the task on the thread that owns the window and returns once it has
// run. Called by the run's worker thread to hand window changes over, and by
// the window thread itself for the same changes outside a run.
void RunOnWindowThread(QObject* window, const std::function<void()>& task);
