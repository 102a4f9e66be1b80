#include "shell/start_up.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <cstdio>

#include "shell/artwork.h"
#include "shell/command_line.h"
#include "shell/emulator_host.h"
#include "shell/gamepads.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/splash_box.h"

namespace tandra {

namespace {

int Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  return std::fflush(stream) == 0 ? 0 : 1;
}

}  // namespace

std::unique_ptr<MainWindow> StartUp(SplashBox& splash, Dialogs* dialogs, const std::optional<QString>& opened,
                                    Settings* settings) {
  splash.show();
  splash.repaint();
  QCoreApplication::processEvents();


  auto window = std::make_unique<MainWindow>(dialogs);
  window->UseSettings(settings);
  window->show();

  splash.close();
  if (opened) window->Open(*opened);
  return window;
}

int Main(int& argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  // The help and the version are answered before Qt starts, so that they need no display.
  const CommandLine early = ReadCommandLine(arguments);
  if (early.Wanted == CommandLine::Action::ShowHelp) return Print(stdout, HelpText());
  if (early.Wanted == CommandLine::Action::ShowVersion) return Print(stdout, VersionText());

  QApplication app(argc, argv);
  // Read again without the options that Qt has taken for itself (-style, -platform, ...).
  const CommandLine line = ReadCommandLine(QCoreApplication::arguments().mid(1));
  if (line.Wanted == CommandLine::Action::Refuse) {
    Print(stderr, QStringLiteral("tandra: %1 (see --help)\n").arg(line.Error));
    return 2;
  }
  // Wayland compositors find the window's icon and name through the installed desktop entry.
  QGuiApplication::setDesktopFileName(QStringLiteral(TANDRA_APP_ID));
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(RenderArt(QStringLiteral("icon"), QSize(side, side), 1, Qt::transparent));
  }
  QApplication::setWindowIcon(icon);
  const std::unique_ptr<Settings> settings = Settings::ForUser();
  if (line.ResetSettings) {
    settings->Clear();
    settings->Sync();
  }
  // With no path named, the program starts in the last folder whose list was shown.
  std::optional<QString> opened = line.Path;
  if (!opened && !settings->LastFolder().isEmpty()) opened = settings->LastFolder();
  std::unique_ptr<MainWindow> window;
  {
    SplashBox splash;
    window = StartUp(splash, nullptr, opened, settings.get());
  }
  window->UseGamepads(std::make_unique<SdlGamepads>());
  return QApplication::exec();
}

}  // namespace tandra
