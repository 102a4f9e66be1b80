#include "shell/start_up.h"

#include <QApplication>
#include <QIcon>

#include "shell/artwork.h"
#include "shell/emulator_host.h"
#include "shell/main_window.h"
#include "shell/splash_box.h"

namespace tandra {

std::unique_ptr<fMain> StartUp(frmSplash& splash, Dialogs* dialogs) {
  splash.show();
  splash.repaint();
  QCoreApplication::processEvents();

  EmulatorHost::InitTables();

  auto window = std::make_unique<fMain>(dialogs);
  window->Form_Load();
  window->show();

  splash.close();
  return window;
}

int Main() {
  QApplication::setWindowIcon(QIcon(RenderArt(QStringLiteral("icon"), QSize(32, 32))));
  std::unique_ptr<fMain> window;
  {
    frmSplash splash;
    window = StartUp(splash);
  }
  return QApplication::exec();
}

}  // namespace tandra
