// Tandra: a small emulator of the monochrome Game Boy. Its command line names at most one folder
// or cartridge file to open (tandra --help).

#include "shell/start_up.h"

int main(int argc, char* argv[]) { return tandra::Main(argc, argv); }
