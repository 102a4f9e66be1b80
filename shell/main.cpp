// Tandra: a small emulator of the monochrome Game Boy. It takes no command line.

#include <QApplication>

#include "shell/start_up.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  return tandra::Main();
}
