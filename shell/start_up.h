#pragma once
// Main: the program's start-up, behind its splash box.

#include <memory>

namespace tandra {

class Dialogs;
class MainWindow;
class SplashBox;

// Shows the splash box and paints it at once, fills the flip table, loads and shows the main
// window, then closes the splash box. The window is returned ready for the event loop.
std::unique_ptr<MainWindow> StartUp(SplashBox& splash, Dialogs* dialogs = nullptr);

// The whole program: start-up, then the event loop until the main window closes.
int Main();

}  // namespace tandra
