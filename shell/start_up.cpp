#include "shell/start_up.h"

#include <QApplication>
#include <QIcon>

#include "shell/artwork.h"
#include "shell/emulator_host.h"
#include "shell/main_window.h"
#include "shell/splash_box.h"

namespace tandra {

std::unique_ptr<MainWindow> StartUp(SplashBox& splash, Dialogs* dialogs) {
  splash.show();
  splash.repaint();
  QCoreApplication::processEvents();

  EmulatorHost::InitTables();

  auto window = std::make_unique<MainWindow>(dialogs);
  window->show();

  splash.close();
  return window;
}

int Main() {
  QIcon icon;
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addPixmap(RenderArt(QStringLiteral("icon"), QSize(side, side), 1, Qt::transparent));
  }
  QApplication::setWindowIcon(icon);
  std::unique_ptr<MainWindow> window;
  {
    SplashBox splash;
    window = StartUp(splash);
  }
  return QApplication::exec();
}

}  // namespace tandra
