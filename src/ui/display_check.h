// Creating the application, which connects to the display, with a plain message when there is none.
#pragma once

#include <QApplication>
#include <memory>

namespace kvz {

// The application, connected to the display. When no display can be opened, Qt would abort the
// program with a core dump and a hint to reinstall; instead the warnings Qt gave on the way (which tell
// why) and one line of ours, "kavolenz: cannot open the display ...", go to stderr, and the program exits
// with status 1.
std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv);

}  // namespace kvz
