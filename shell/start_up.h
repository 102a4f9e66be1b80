#pragma once
// Main: the program's start-up, behind its splash box.

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace tandra {

class Dialogs;
class MainWindow;
class Settings;
class SplashBox;

// Shows the splash box and paints it at once, loads and shows the main window, then closes the
// splash box. The window takes the settings, if any, before it shows (MainWindow::UseSettings),
// then opens the path named on the command line, if any (MainWindow::Open; the file system's
// bytes), or with a replay that replay for the cartridge file the path names
// (MainWindow::OpenReplay), and is returned ready for the event loop.
std::unique_ptr<MainWindow> StartUp(SplashBox& splash, Dialogs* dialogs = nullptr,
                                    const std::optional<QByteArray>& opened = std::nullopt,
                                    Settings* settings = nullptr,
                                    const std::optional<QByteArray>& replay = std::nullopt);

// The whole program: the command line, start-up, then the event loop until the main window
// closes.
int Main(int& argc, char* argv[]);

}  // namespace tandra
