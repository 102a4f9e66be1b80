// Prints the folder the desktop program lists when started with no argument in the current
// folder, as an installed copy whose program folder is given would choose it.
// Usage: start_folder_probe PROGRAM_FOLDER

#include <QDir>
#include <QString>
#include <cstdio>

#include "shell/start_folder.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
    return 2;
  }
  const QString startedIn = QDir::currentPath();
  const QString chosen =
      tandra::StartFolder(startedIn, tandra::InstalledDataFolder(QString::fromLocal8Bit(argv[1]))).value_or(startedIn);
  std::printf("%s\n", chosen.toLocal8Bit().constData());
  return 0;
}
