#include "shell/start_up.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QWindow>
#include <cstdio>

#include "shell/artwork.h"
#include "shell/command_line.h"
#include "shell/emulator_host.h"
#include "shell/gamepads.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/splash_box.h"
#include "shell/start_folder.h"

namespace tandra {

namespace {

int Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  return std::fflush(stream) == 0 ? 0 : 1;
}

// The program's icon, drawn in the sizes window systems ask for.
void SetProgramIcon() {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(RenderArt(QStringLiteral("icon"), QSize(side, side), 1, Qt::transparent));
  }
  QApplication::setWindowIcon(icon);
}

// Drawing the icon and handing all its sizes to the window system takes longer than showing
// the main window does, so it waits until the window has first been painted: the window system's
// first expose of it is painted while the event is handled, and the icon comes after that.
class IconAfterFirstPaint final : public QObject {
 public:
  explicit IconAfterFirstPaint(QWidget& window) : QObject(&window) {
    // A box opened from the command line may have let the window be painted already.
    if (window.windowHandle()->isExposed()) {
      SetAfterThisEvent();
    } else {
      window.windowHandle()->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      watched->removeEventFilter(this);
      SetAfterThisEvent();
    }
    return false;
  }

 private:
  void SetAfterThisEvent() {
    QMetaObject::invokeMethod(
        this, [this] { SetProgramIcon(); deleteLater(); }, Qt::QueuedConnection);
  }
};

}  // namespace

std::unique_ptr<MainWindow> StartUp(SplashBox& splash, Dialogs* dialogs, const std::optional<QByteArray>& opened,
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
  // The saved states' folder (~/.local/share/tandra) is named after the program, whatever its
  // file is called.
  QCoreApplication::setApplicationName(QStringLiteral("tandra"));
  // Read again without the options that Qt has taken for itself (-style, -platform, ...).
  const CommandLine line = ReadCommandLine(QCoreApplication::arguments().mid(1));
  if (line.Wanted == CommandLine::Action::Refuse) {
    Print(stderr, QStringLiteral("tandra: %1 (see --help)\n").arg(line.Error));
    return 2;
  }
  // Wayland compositors find the window's icon and name through the installed desktop entry.
  QGuiApplication::setDesktopFileName(QStringLiteral(TANDRA_APP_ID));
  const std::unique_ptr<Settings> settings = Settings::ForUser();
  if (line.ResetSettings) {
    settings->Clear();
    settings->Sync();
  }
  // Qt has taken its own options out of argv too, so the path's bytes stand at the same place.
  // With no path named, the program starts in the last folder whose list was shown; with none
  // remembered, an installed copy started where there is no cartridge lists its demo.
  std::optional<QByteArray> opened;
  if (line.Path && line.PathIndex + 1 < argc) {
    opened = QByteArray(argv[line.PathIndex + 1]);
  } else if (!line.Path) {
    if (const std::optional<QString> folder = StartFolder(
            QDir::currentPath(), InstalledDataFolder(QCoreApplication::applicationDirPath()), settings->LastFolder())) {
      opened = QFile::encodeName(*folder);
    }
  }
  std::unique_ptr<MainWindow> window;
  {
    SplashBox splash;
    window = StartUp(splash, nullptr, opened, settings.get());
  }
  new IconAfterFirstPaint(*window);
  window->UseGamepads(std::make_unique<SdlGamepads>());
  return QApplication::exec();
}

}  // namespace tandra
