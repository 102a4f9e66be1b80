#include "shell/start_up.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QScreen>
#include <QWindow>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "shell/artwork.h"
#include "shell/command_line.h"
#include "shell/emulator_host.h"
#include "shell/gamepads.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/splash_box.h"
#include "shell/start_folder.h"
#include "shell/state_slots.h"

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

// Work that the first sight of the window does not need waits until the window has first been
// painted: the window system's first expose of it is painted while the event is handled, and the
// work comes after that.
class AfterFirstPaint final : public QObject {
 public:
  AfterFirstPaint(QWidget& window, std::function<void()> work) : QObject(&window), Work(std::move(work)) {
    // A box opened from the command line may have let the window be painted already.
    if (window.windowHandle()->isExposed()) {
      RunAfterThisEvent();
    } else {
      window.windowHandle()->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      watched->removeEventFilter(this);
      RunAfterThisEvent();
    }
    return false;
  }

 private:
  void RunAfterThisEvent() {
    QMetaObject::invokeMethod(
        this, [this] { Work(); deleteLater(); }, Qt::QueuedConnection);
  }

  std::function<void()> Work;
};

// Opening SDL's library and starting its game controllers takes longer than showing the window
// (the start asks the system's device manager and message bus), so it is done on a thread of its
// own, and the window reads the gamepads from when they are ready. The thread is joined before
// the window goes.
class GamepadStart final {
 public:
  GamepadStart() = default;
  GamepadStart(const GamepadStart&) = delete;
  GamepadStart& operator=(const GamepadStart&) = delete;
  ~GamepadStart() {
    if (Thread.joinable()) Thread.join();
  }

  void Begin(MainWindow& window) {
    Thread = std::thread([this, &window] {
      Ready = std::make_unique<SdlGamepads>();
      QMetaObject::invokeMethod(
          &window,
          [this, &window] {
            Thread.join();
            window.UseGamepads(std::move(Ready));
          },
          Qt::QueuedConnection);
    });
  }

 private:
  std::unique_ptr<SdlGamepads> Ready;
  std::thread Thread;
};

}  // namespace

std::unique_ptr<MainWindow> StartUp(SplashBox& splash, Dialogs* dialogs, const std::optional<QByteArray>& opened,
                                    Settings* settings, const std::optional<QByteArray>& replay) {
  splash.show();
  // The window system may have had it painted as it showed.
  if (!splash.Painted()) splash.repaint();
  QCoreApplication::processEvents();

  auto window = std::make_unique<MainWindow>(dialogs);
  window->UseSettings(settings);
  window->show();

  splash.close();
  if (opened && replay) {
    window->OpenReplay(*replay, *opened);
  } else if (opened) {
    window->Open(*opened);
  }
  return window;
}

int Main(int& argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  // The help, the version and a refused line are answered before Qt starts, so that they need no
  // display; Qt's own options are passed over here, and taken by Qt below.
  const CommandLine early = ReadCommandLine(arguments, true);
  if (early.Wanted == CommandLine::Action::ShowHelp) return Print(stdout, HelpText());
  if (early.Wanted == CommandLine::Action::ShowVersion) return Print(stdout, VersionText());
  if (early.Wanted == CommandLine::Action::Refuse) {
    Print(stderr, QStringLiteral("tandra: %1 (see --help)\n").arg(early.Error));
    return 2;
  }

  // Fontconfig reads its configuration and its caches of the installed fonts at the first text
  // measured, which takes longer than the rest of the splash box. It does so on a thread of its
  // own while Qt connects to the display, and the splash box's texts wait for it.
  std::jthread fontconfigStart(FcInit);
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
  const OpenedSettings userSettings = OpenSettings(UserSettingsPath(), line.ResetSettings);
  if (!userSettings.Note.isEmpty()) Print(stderr, userSettings.Note + QLatin1Char('\n'));
  const std::unique_ptr<Settings>& settings = userSettings.Values;
  // Qt has taken its own options out of argv too, so the path's bytes stand at the same place.
  // With no path named, the program lists the folder it was started in when that holds
  // cartridges; else the last folder whose list was shown; else an installed copy lists its demo.
  std::optional<QByteArray> opened;
  std::optional<QByteArray> replay;
  if (line.Replay && line.ReplayIndex + 1 < argc) replay = QByteArray(argv[line.ReplayIndex + 1]);
  if (line.Path && line.PathIndex + 1 < argc) {
    opened = QByteArray(argv[line.PathIndex + 1]);
  } else if (!line.Path) {
    if (const std::optional<QString> folder = StartFolder(
            QDir::currentPath(), InstalledDataFolder(QCoreApplication::applicationDirPath()), settings->LastFolder())) {
      opened = QFile::encodeName(*folder);
    }
  }
  fontconfigStart.join();
  const QScreen* primary = QGuiApplication::primaryScreen();
  const qreal ratio = primary ? primary->devicePixelRatio() : 1;
  const int zoom = primary ? std::min(settings->Zoom(), MainWindow::LargestZoomFitting(primary->availableGeometry().size()))
                           : settings->Zoom();
  std::unique_ptr<MainWindow> window;
  std::optional<ArtInAdvance> art;
  {
    SplashBox splash;
    // The splash box (its texts laid out, its picture, its texts) and then the skin at the zoom
    // the window opens at are drawn on a thread while the splash box shows and the main window is
    // built, in the order in which the window's own thread would draw them.
    art.emplace(std::vector<DrawingAhead>{
        splash.PictureAhead(ratio),
        {{QStringLiteral("skin"), QSize(MainWindow::ClientWidth, MainWindow::ClientHeight) * zoom, ratio}, {}}});
    window = StartUp(splash, nullptr, opened, settings.get(), replay);
  }
  GamepadStart gamepads;
  new AfterFirstPaint(*window, [&window, &gamepads, &art] {
    // A picture drawn ahead that the window did not take (it opened on a screen of another
    // pixel ratio) is not needed any more.
    art.reset();
    SetProgramIcon();
    gamepads.Begin(*window);
    RemoveStaleSlotTemporaries(DefaultStatesFolder());
  });
  return QApplication::exec();
}

}  // namespace tandra
