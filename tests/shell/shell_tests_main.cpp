// The window tests' program: "shell_tests NAME [QTest's options]" runs the tests of one file, as
// that file's own program would.

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "shell_test_support.h"

namespace tandra::testing {
namespace {

std::map<std::string, ShellTestMain>& Registered() {
  static std::map<std::string, ShellTestMain> tests;
  return tests;
}

}  // namespace

bool RegisterShellTest(const char* name, ShellTestMain main) {
  return Registered().emplace(name, main).second;
}

}  // namespace tandra::testing

int main(int argc, char* argv[]) {
  const auto& tests = tandra::testing::Registered();
  const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
  if (found == tests.end()) {
    std::fprintf(stderr, "usage: %s NAME [options], NAME one of:", argv[0]);
    for (const auto& [name, run] : tests) std::fprintf(stderr, " %s", name.c_str());
    std::fputc('\n', stderr);
    return 2;
  }
  // The test sees its name where a program's name stands, and its options after it.
  argv[1] = argv[0];
  return found->second(argc - 1, argv + 1);
}
