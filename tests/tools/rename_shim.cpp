// Loaded into the headless runner by its tests (LD_PRELOAD), to reach the moment it moves its
// outputs into place the same way every time:
//   TANDRA_TEST_AT_RENAME="N signal S": just before the Nth rename(), the program is sent signal S;
//   TANDRA_TEST_AT_RENAME="N fail": the Nth rename() fails with EIO and moves nothing;
//   TANDRA_TEST_CALL_LOG=FILE: each fsync() and rename() adds a line to FILE, "fsync PATH" or
//   "rename FROM TO", in the order they are made.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Log(const std::string& line) {
  const char* path = std::getenv("TANDRA_TEST_CALL_LOG");
  if (!path) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (::write(fd, text.data(), text.size()) < 0) {
    // Nothing to do: the test finds the line missing.
  }
  ::close(fd);
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  static int calls = 0;
  ++calls;
  const int saved = errno;
  Log(std::string("rename ") + from + " " + to);
  errno = saved;
  if (const char* at = std::getenv("TANDRA_TEST_AT_RENAME")) {
    int n = 0;
    int signal = 0;
    char what[16] = {};
    const int read = std::sscanf(at, "%d %15s %d", &n, what, &signal);
    if (read >= 2 && n == calls) {
      if (std::strcmp(what, "fail") == 0) {
        errno = EIO;
        return -1;
      }
      if (read == 3 && std::strcmp(what, "signal") == 0) ::kill(::getpid(), signal);
    }
  }
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

extern "C" int fsync(int fd) {
  char path[4096] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  Log(std::string("fsync ") + (length > 0 ? std::string(path, static_cast<size_t>(length)) : "?"));
  static const auto real = Next<int (*)(int)>("fsync");
  return real(fd);
}
