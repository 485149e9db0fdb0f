// Connects the window's events and the DrawTimer to the lifecycle and the rules.
#pragma once

#include "lifecycle.h"
#include "main_window.h"
#include "qt_ports.h"
#include "recorder.h"

namespace kvz {

// With a `recorder`, every event it hands on is recorded as well.
void WireWindow(MainWindow& window, QtTimer& timer, Lifecycle& lifecycle, replay::Recorder* recorder = nullptr);

}  // namespace kvz
