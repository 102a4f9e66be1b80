// The one writer of whole files: what it leaves behind when a program is ended while it writes,
// and what a later start clears; and the standard streams a program finds closed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "files/replace_file.h"
#include "files/standard_streams.h"

namespace tandra::files {
namespace {

namespace fs = std::filesystem;

class ReplacingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tandra-replace-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Every name in the folder, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Sets the file's times (not a link's target's) back by this many seconds.
  static void Age(const std::string& path, int seconds) {
    const timespec then = {::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }

  fs::path dir_;
};

// Only what a writer of one of the named files left, and left long enough ago, is removed: not a
// temporary a program still writes (it holds it locked), nor anything that only looks like one.
TEST_F(ReplacingFiles, AStartRemovesOnlyStaleTemporariesOfItsOwnFiles) {
  const std::vector<std::string> names = {"slot-1.state", "slot-3.state"};
  enum Kind { File, Folder, Link, Pipe, Writing };
  struct Case {
    std::string name;
    Kind kind;
    int age;  // seconds since it last changed
    bool removed;
  } cases[] = {
      {".slot-3.state.Ab12Cd", File, 120, true},
      {".slot-1.state.zzzzzz", File, 61, true},
      {".slot-3.state.Ab12Cd", File, 30, false},          // perhaps still being written
      {".slot-3.state.Ab12Cd", Writing, 120, false},      // a program writes it: it is locked
      {".slot-3.state.Ab12C", File, 120, false},          // five letters
      {".slot-3.state.Ab12Cde", File, 120, false},        // seven
      {".slot-3.state.Ab-2Cd", File, 120, false},         // not a letter mkstemp uses
      {".slot-2.state.Ab12Cd", File, 120, false},         // not one of the names
      {"slot-3.state.Ab12Cd", File, 120, false},          // not hidden
      {".slot-3.state", File, 120, false},
      {"slot-3.state", File, 120, false},                 // the slot itself
      {".slot-3.state.Ab12Cd", Folder, 120, false},
      {".slot-3.state.Ab12Cd", Link, 120, false},         // nor the file it leads to
      {".slot-3.state.Ab12Cd", Pipe, 120, false},         // and opening it waits for nobody
  };
  for (const Case& k : cases) {
    const std::string path = Path(k.name);
    std::optional<FileReplacement> writing;
    switch (k.kind) {
      case File: std::ofstream(path) << "left behind"; break;
      case Folder: fs::create_directory(path); break;
      case Link:
        std::ofstream(Path("target")) << "kept";
        Age(Path("target"), k.age);
        fs::create_symlink("target", path);
        break;
      case Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
      case Writing: {
        Result<FileReplacement> begun = FileReplacement::Begin(Path("slot-3.state"));
        ASSERT_TRUE(begun.Ok()) << begun.Failure().Message;
        writing.emplace(std::move(begun).Value());
        fs::rename(writing->Temporary(), path);
        break;
      }
    }
    Age(path, k.age);
    const std::vector<std::string> before = Names();
    EXPECT_EQ(RemoveStaleTemporaries(dir_.string(), names), k.removed ? 1 : 0) << k.name << " " << k.kind;
    std::vector<std::string> after = before;
    if (k.removed) std::erase(after, k.name);
    EXPECT_EQ(Names(), after) << k.name << " " << k.kind;
    writing.reset();
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
  }
}

// A replacement that is given up leaves nothing; one placed leaves only the target, on the disk.
TEST_F(ReplacingFiles, AReplacementLeavesTheTargetOrNothing) {
  const std::string target = Path("out.bin");
  std::ofstream(target) << "before";
  {
    Result<FileReplacement> begun = FileReplacement::Begin(target);
    ASSERT_TRUE(begun.Ok()) << begun.Failure().Message;
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(begun->Write(bytes).Ok());
    EXPECT_EQ(Names().size(), 2u);
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
  EXPECT_EQ(fs::file_size(target), 6u);

  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(ReplaceFile(target, bytes).Ok());
  EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});
  EXPECT_EQ(fs::file_size(target), 3u);
}

// A program started with some of its standard streams closed finds them open on /dev/null, so
// that the files it opens next take other descriptors.
TEST(StandardStreams, ClosedOnesAreOpenedOnTheNullDevice) {
  struct stat null;
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each check that fails sets a bit of the exit status.
      for (int fd : closed) ::close(fd);
      int failed = OpenNullOnClosedStandardStreams() ? 0 : 1;
      for (int fd : closed) {
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != null.st_rdev) failed |= 2;
      }
      const int next = ::open("/dev/null", O_RDONLY);
      if (next <= 2) failed |= 4;
      ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ::testing::PrintToString(closed);
  }
}

}  // namespace
}  // namespace tandra::files
