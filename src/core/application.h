// The application's entry: builds the QApplication and the main window and runs the event loop.
#pragma once

namespace quilmor {

int run_application(int argc, char** argv);

}  // namespace quilmor
