// Tandra: a small emulator of the monochrome Game Boy. Its command line names at most one folder
// or cartridge file to open (tandra --help).

#include "files/standard_streams.h"
#include "shell/start_up.h"

int main(int argc, char* argv[]) {
  // Before any file is opened, so that none takes the place of a closed standard stream; without
  // /dev/null there is nowhere safe to say so.
  if (!tandra::files::OpenNullOnClosedStandardStreams()) return 2;
  return tandra::Main(argc, argv);
}
