// Connects the window's events and the DrawTimer to the lifecycle and the rules.
#pragma once

#include "lifecycle.h"
#include "main_window.h"
#include "qt_ports.h"

namespace kvz {

void WireWindow(MainWindow& window, QtTimer& timer, Lifecycle& lifecycle);

}  // namespace kvz
