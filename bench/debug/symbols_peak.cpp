// The peak memory of reading the largest label file: writes it to a temporary file, reads it
// as the shell does, and prints the label count, the time taken and the process's peak resident
// size (getrusage), which includes the file's text held by the table.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/debug/large_symbol_file.h"
#include "debug/symbols.h"

int main() {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("tandra-peak-" + std::to_string(::getpid()) + ".sym");
  {
    std::ofstream(path, std::ios::binary) << tandra::bench::LargeSymbolText();
  }
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  const tandra::Result<tandra::debug::SymbolTable> table = tandra::debug::LoadSymbols(path.string());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  fs::remove(path);
  if (!table) {
    std::fprintf(stderr, "%s\n", table.Failure().Message.c_str());
    return 1;
  }
  std::printf("%zu labels from %ju bytes in %.3f s; peak resident %.1f MiB (%.1f MiB before reading)\n",
              table.Value().Size(), static_cast<uintmax_t>(table.Value().Text.size()), took.count(),
              after.ru_maxrss / 1024.0, before.ru_maxrss / 1024.0);
  return 0;
}
