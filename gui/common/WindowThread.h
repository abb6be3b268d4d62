#pragma once

#include <functional>

class QObject;

// Runs the task on the thread that owns the window and returns once it has
// run. Called by the run's worker thread to hand window changes over, and by
// the window thread itself for the same changes outside a run.
void RunOnWindowThread(QObject* window, const std::function<void()>& task);
