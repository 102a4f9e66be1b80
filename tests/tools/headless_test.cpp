// The headless runner: its parsers, and the program run on tiny hand-built cartridges and the demo.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <QByteArray>
#include <QCryptographicHash>

#include "core/cartridge.h"
#include "core/frame_loop_observed.h"
#include "core/machine.h"
#include "debug/replay_file.h"
#include "files/sha1.h"
#include "tools/frame_output.h"
#include "tools/headless_options.h"
#include "tools/input_script.h"

namespace tandra::headless {
namespace {

namespace fs = std::filesystem;

// The message of a failed result, or "" for a success.
template <class T>
std::string MessageOf(const Result<T>& result) {
  return result ? std::string() : result.Failure().Message;
}

TEST(HeadlessOptions, ParsesEveryOptionAndRejectsBadOnes) {
  const Result<Options> o = ParseOptions({"game.gb", "--frames", "5", "--break", "0x150", "--trace", "t.txt"});
  ASSERT_TRUE(o.Ok()) << MessageOf(o);
  EXPECT_EQ(o->Cartridge, "game.gb");
  EXPECT_EQ(o->Frames, 5);
  EXPECT_EQ(o->BreakAddress, 0x150);
  EXPECT_EQ(o->TraceFile, "t.txt");

  const Result<Options> defaults = ParseOptions({"game.gb"});
  ASSERT_TRUE(defaults.Ok()) << MessageOf(defaults);
  EXPECT_EQ(defaults->Frames, 60);
  EXPECT_EQ(defaults->BreakAddress, 0);

  const Result<Options> none = ParseOptions({"--break", "none", "g.gb"});
  ASSERT_TRUE(none.Ok()) << MessageOf(none);
  EXPECT_FALSE(none->BreakAddress.has_value());

  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {}, {"a.gb", "b.gb"}, {"a.gb", "--frames"}, {"a.gb", "--frames", "-1"}, {"a.gb", "--frames", "x"},
           {"a.gb", "--break", "12 z"}, {"a.gb", "--break", "a;b"}, {"a.gb", "--colour", "1"}}) {
    EXPECT_FALSE(ParseOptions(bad).Ok()) << ::testing::PrintToString(bad);
  }
}

TEST(HeadlessOptions, BreakTakesOnlyAddressesPcCanHold) {
  for (auto [text, address] : std::vector<std::pair<std::string, int32_t>>{{"0", 0}, {"0xFFFF", 0xFFFF}, {"65535", 0xFFFF}}) {
    const Result<Options> o = ParseOptions({"game.gb", "--break", text});
    ASSERT_TRUE(o.Ok()) << text << ": " << MessageOf(o);
    EXPECT_EQ(o->BreakAddress, address) << text;
  }
  for (std::string bad : {"-1", "0x10000", "65536", "2147483647"}) {
    const Result<Options> o = ParseOptions({"game.gb", "--break", bad});
    ASSERT_FALSE(o.Ok()) << bad;
    EXPECT_NE(MessageOf(o).find("0 to 0xFFFF"), std::string::npos) << MessageOf(o);
  }
}

TEST(HeadlessOptions, NamesWhatIsWrong) {
  struct Case { std::vector<std::string> args; std::string message; } cases[] = {
      {{"game.gb", "--colour"}, "unknown option --colour"},
      {{"game.gb", "--colour", "1"}, "unknown option --colour"},
      {{"game.gb", "--frames"}, "option --frames needs a value"},
      {{"game.gb", "--trace", ""}, "option --trace needs a file name"},
      {{"game.gb", "--frames", "\x1b[2J\xff"}, "--frames needs a whole number of frames, not '\\x1B[2J\\xFF'"},
      {{"game.gb", "--\x07"}, "unknown option --\\x07"},
      {{"game.gb", "x\x1b[2J"}, "more than one cartridge given: 'x\\x1B[2J'"},
      {{"game.gb", "new\nline.gb"}, "more than one cartridge given: 'new\\x0Aline.gb'"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(MessageOf(ParseOptions(k.args)), k.message) << ::testing::PrintToString(k.args);
  }
}

TEST(HeadlessOptions, HelpNeedsNothingElse) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"game.gb", "--help", "--colour"}, {"--frames", "1", "-h"}}) {
    const Result<Options> o = ParseOptions(args);
    ASSERT_TRUE(o.Ok()) << ::testing::PrintToString(args) << ": " << MessageOf(o);
    EXPECT_TRUE(o->Help) << ::testing::PrintToString(args);
  }
  const Result<Options> o = ParseOptions({"game.gb"});
  ASSERT_TRUE(o.Ok()) << MessageOf(o);
  EXPECT_FALSE(o->Help);
}

TEST(InputScript, HoldsExactlyTheKeysOfEachLine) {
  const Result<std::vector<InputChange>> parsed =
      ParseInputScript("# warm-up\n\n0 -\n10 right a\n12 up down left right select start b\n20 -\n", "in.txt");
  ASSERT_TRUE(parsed.Ok()) << MessageOf(parsed);
  const std::vector<InputChange>& changes = parsed.Value();
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[1].Frame, 10);
  EXPECT_EQ(changes[1].Directions, 1);
  EXPECT_EQ(changes[1].Buttons, 1);
  EXPECT_EQ(changes[2].Directions, 15);
  EXPECT_EQ(changes[2].Buttons, 14);
  EXPECT_EQ(changes[3].Directions + changes[3].Buttons, 0);
}

TEST(InputScript, NamesTheMalformedLine) {
  struct Case { std::string text, message; } cases[] = {
      {"0 a\nx b\n", "in.txt:2: 'x' is not a frame number"},
      {"0 a\n3 jump\n", "in.txt:2: unknown key 'jump'"},
      {"5 a\n5 b\n", "in.txt:2: frame 5 does not come after"},
      {"\n\n4\n", "in.txt:3: no keys given"},
      {"1 - a\n", "in.txt:1: '-' must stand alone"},
      {"-3 a\n", "in.txt:1: '-3' is not a frame number"},
      {"0 a\n1 \x1b[2Jb\xc3\xa9\n", "in.txt:2: unknown key '\\x1B[2Jb\\xC3\\xA9'"},
      {"\x01\x7f a\n", "in.txt:1: '\\x01\\x7F' is not a frame number"},
      {std::string("0 a\\b\0\n", 7), "in.txt:1: unknown key 'a\\\\b\\x00'"},
      {"0 " + std::string(100, 'x') + "\n", "in.txt:1: unknown key '" + std::string(40, 'x') + "...'"},
      // Cut as short as the letters: ten bytes shown as \x00 fill the width of forty letters.
      {std::string(100, '\0') + " a\n", "in.txt:1: '" + std::string(10, '*') + "...' is not a frame number"},
  };
  for (auto k : cases) {
    for (size_t star; (star = k.message.find('*')) != std::string::npos;) k.message.replace(star, 1, "\\x00");
    const Result<std::vector<InputChange>> parsed = ParseInputScript(k.text, "in.txt");
    ASSERT_FALSE(parsed.Ok()) << k.text;
    EXPECT_EQ(MessageOf(parsed).rfind(k.message, 0), 0u) << MessageOf(parsed);
  }
}

class HeadlessProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tandra-headless-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Cartridge(const std::vector<int>& codeAt0x100) {
    std::vector<char> image(32768, 0);
    for (size_t i = 0; i < codeAt0x100.size(); ++i) image[0x100 + i] = static_cast<char>(codeAt0x100[i]);
    std::string path = (dir_ / "cart.gb").string();
    std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
    return path;
  }

  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  // Runs the program in the test's folder; returns its exit status and fills stdout and stderr.
  int Run(const std::string& args, std::string& out, std::string& err) {
    int status = RunTo(args, Path("out.txt"), err);
    out = Read(Path("out.txt"));
    return status;
  }

  // The same with standard output sent to the given file.
  int RunTo(const std::string& args, const std::string& outFile, std::string& err) {
    std::string command = "cd " + dir_.string() + " && " + TANDRA_HEADLESS + " " + args + " >" + outFile +
                          " 2>" + Path("err.txt");
    int status = std::system(command.c_str());
    err = Read(Path("err.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts the program in the test's folder with these arguments, passed as they are (newlines
  // and control bytes included), standard output and error going to out.txt and err.txt, with
  // these variables added to its environment ("NAME=VALUE") and these descriptors closed.
  pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
              const std::vector<int>& closed = {}) {
    std::vector<char*> argv = {const_cast<char*>(TANDRA_HEADLESS)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string out = Path("out.txt"), err = Path("err.txt");
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The signals a test sends end the program as they would from a terminal, whatever the
      // test runner was started with.
      for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
      for (const std::string& variable : environment) ::putenv(const_cast<char*>(variable.c_str()));
      for (int fd : closed) ::close(fd);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // The exit status of a started program, or 128 and the signal that ended it, as a shell says.
  static int Wait(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }

  int RunArgs(const std::vector<std::string>& args, std::string& out, std::string& err) {
    const int status = Wait(Start(args));
    out = Read(Path("out.txt"));
    err = Read(Path("err.txt"));
    return status;
  }

  // Everything in the test's folder but the captured output: each path with its content (or its
  // size, for large files), a link's target or the word folder.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      std::string name = entry.path().lexically_relative(dir_).string();
      if (name == "out.txt" || name == "err.txt") continue;
      if (entry.is_symlink()) {
        files[name] = "link to " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_directory()) {
        files[name] = "folder";
      } else if (entry.file_size() > (1u << 20)) {
        files[name] = std::to_string(entry.file_size()) + " bytes";
      } else {
        // At most the first MiB: a trace still being written grows faster than it can be read.
        files[name] = ReadAtMost(entry.path().string(), 1u << 20);
      }
    }
    return files;
  }

  static std::string ReadAtMost(const std::string& path, size_t bytes) {
    std::ifstream file(path, std::ios::binary);
    std::string text(bytes, '\0');
    file.read(text.data(), static_cast<std::streamsize>(bytes));
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
  }

  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path dir_;
};

// An error is one line on stderr, from this program, holding the message.
void ExpectOneLine(const std::string& err, const std::string& message) {
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("tandra-headless: ", 0), 0u) << err;
  EXPECT_EQ(err.back(), '\n');
  EXPECT_NE(err.find(message), std::string::npos) << "'" << message << "' not in: " << err;
}

TEST_F(HeadlessProgram, TracesEachInstructionInTheCommonFormat) {
  // LD A,0x42; JR -2 (to itself)
  std::string cart = Cartridge({0x3E, 0x42, 0x18, 0xFE});
  std::string out, err;
  ASSERT_EQ(Run(cart + " --frames 1 --trace " + Path("trace.txt"), out, err), 0) << err;
  std::istringstream trace(Read(Path("trace.txt")));
  std::string first, second, third;
  std::getline(trace, first);
  std::getline(trace, second);
  std::getline(trace, third);
  EXPECT_EQ(first, "A:01 F:08 B:00 C:13 D:00 E:D8 H:01 L:4D SP:FFFE PC:0100 PCMEM:3E,42,18,FE");
  EXPECT_EQ(second, "A:42 F:08 B:00 C:13 D:00 E:D8 H:01 L:4D SP:FFFE PC:0102 PCMEM:18,FE,00,00");
  EXPECT_EQ(third, second);
  size_t lines = 3;
  for (std::string line; std::getline(trace, line);) ++lines;
  EXPECT_EQ(lines, 8680u);
}

TEST_F(HeadlessProgram, StopsAtTheBreakpointAndReportsIt) {
  std::string cart = Cartridge({0x00, 0x00, 0xC3, 0x50, 0x01});  // NOP; NOP; JP 0x0150
  std::string out, err;
  ASSERT_EQ(Run(cart + " --frames 5 --break 336 --frame-log " + Path("log.txt"), out, err), 0) << err;
  EXPECT_EQ(out, "Break at: 150\n");
  std::string log = Read(Path("log.txt"));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(log.rfind("frame=0 pc=0150 sp=fffe a=01 f=08 ly=0 div=0 stat=00 if=00 drawn=0 screen=", 0), 0u) << log;

  ASSERT_EQ(Run(cart + " --frames 2 --break none", out, err), 0) << err;
  EXPECT_EQ(out, "");
}

TEST_F(HeadlessProgram, InputReachesTheJoypadFromItsFrameOn) {
  // LD A,0x20; LDH (0x00),A; LDH A,(0x00); LD (0xC000+frame-ish),A is enough as: LD (0xC000),A; JR back
  std::string cart = Cartridge({0x3E, 0x20, 0xE0, 0x00, 0xF0, 0x00, 0xEA, 0x00, 0xC0, 0x18, 0xF5});
  std::ofstream(Path("in.txt")) << "1 right up\n";
  std::string out, err;
  ASSERT_EQ(Run(cart + " --frames 2 --break none --input " + Path("in.txt") + " --frame-log " + Path("log.txt"), out, err), 0)
      << err;
  std::istringstream log(Read(Path("log.txt")));
  std::string frame0, frame1;
  std::getline(log, frame0);
  std::getline(log, frame1);
  EXPECT_NE(frame0.find(" a=df "), std::string::npos) << frame0;
  EXPECT_NE(frame1.find(" a=da "), std::string::npos) << frame1;
}

TEST_F(HeadlessProgram, ErrorsExitWithStatusTwoAndWriteNothing) {
  std::string cart = Cartridge({});
  std::ofstream(Path("bad-input.txt")) << "0 a\n1 fly\n";
  std::ofstream(Path("empty.gb")).close();
  fs::create_directory(dir_ / "folder");
  std::ofstream(Path("huge-input.txt")).close();
  fs::resize_file(Path("huge-input.txt"), MaxInputScriptBytes + 1);
  struct Case { std::string args, message; } cases[] = {
      {Path("missing.gb"), "missing.gb"},
      {cart + " --frames many", "--frames"},
      {cart + " --input " + Path("bad-input.txt"), "bad-input.txt:2: unknown key 'fly'"},
      {cart + " --input " + Path("no-such-input.txt"), "no-such-input.txt"},
      {Path("empty.gb"), "Cannot load \"" + Path("empty.gb") + "\": the file is empty.\n"},
      {cart + " --input /dev/zero", "the input file '/dev/zero' is not an ordinary file\n"},
      {cart + " --input " + Path("folder"), "the input file '" + Path("folder") + "' is a folder\n"},
      {cart + " --input " + Path("huge-input.txt"), "'" + Path("huge-input.txt") + "' is larger than an input script"},
      {cart + " --colour", "unknown option --colour (see --help)\n"},
      {cart + " --break -1", "not '-1' (see --help)\n"},
      {cart + " --break 0x10000", "not '0x10000' (see --help)\n"},
  };
  const auto before = Files();
  for (const auto& k : cases) {
    std::string out, err;
    EXPECT_EQ(Run("--trace " + Path("t.txt") + " --screenshot " + Path("s.png") + " " + k.args, out, err), 2) << k.args;
    ExpectOneLine(err, k.message);
    EXPECT_FALSE(fs::exists(Path("t.txt")));
    EXPECT_FALSE(fs::exists(Path("s.png")));
    EXPECT_EQ(Files(), before) << k.args;
  }
}

TEST_F(HeadlessProgram, HelpGoesToStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    std::string out, err;
    EXPECT_EQ(Run(flag, out, err), 0) << flag;
    EXPECT_EQ(out, HelpText);
    EXPECT_EQ(err, "");
  }
}

TEST_F(HeadlessProgram, WriteFailuresAreErrors) {
  std::string cart = Cartridge({0x18, 0xFE});
  const auto before = Files();
  struct Case { const char* option; const char* what; } cases[] = {
      {"--trace", "the trace file"}, {"--frame-log", "the frame log"}, {"--screenshot", "the screenshot"}};
  for (const auto& k : cases) {
    // The other two outputs go into the test's folder, where neither may stay.
    std::string args = cart + " --frames 2 --break none";
    for (const auto& other : cases) {
      args += std::string(" ") + other.option + " " + (&other == &k ? "/dev/full" : Path(other.option + 2));
    }
    std::string out, err;
    EXPECT_EQ(Run(args, out, err), 2) << args;
    ExpectOneLine(err, std::string("cannot write ") + k.what + " '/dev/full' (" + std::strerror(ENOSPC) + ")\n");
    EXPECT_EQ(Files(), before) << args;
  }

  // The break report on a full standard output.
  Cartridge({0x00, 0x00, 0xC3, 0x50, 0x01});  // NOP; NOP; JP 0x0150
  std::string err;
  EXPECT_EQ(RunTo("cart.gb --frames 1 --break 0x150 --trace t.txt", "/dev/full", err), 2);
  ExpectOneLine(err, std::string("cannot write to standard output (") + std::strerror(ENOSPC) + ")\n");
  EXPECT_FALSE(fs::exists(Path("t.txt")));
}

TEST_F(HeadlessProgram, AFailedRunLeavesNoFileBehind) {
  Cartridge({0x18, 0xFE});
  fs::create_directory(dir_ / "folder");
  std::ofstream(Path("old.txt")) << "the trace of an earlier run\n";
  struct Case { std::string trace, frameLog, screenshot, message; } cases[] = {
      {"t.txt", "log.txt", "missing/s.png", "cannot write the screenshot 'missing/s.png' (No such file or directory)"},
      {"t.txt", "log.txt", "folder", "cannot write the screenshot 'folder': it is a folder"},
      {"t.txt", "missing/log.txt", "s.png", "cannot write the frame log 'missing/log.txt' (No such file"},
      {"missing/t.txt", "log.txt", "s.png", "cannot write the trace file 'missing/t.txt' (No such file"},
      {"old.txt", "log.txt", "new-folder/", "cannot write the screenshot 'new-folder/': it names a folder"},
      {"old.txt", "folder/log.txt", "folder/", "cannot write the screenshot 'folder/': it is a folder"},
  };
  const auto before = Files();
  for (const auto& k : cases) {
    std::string args = "cart.gb --frames 2 --break none --trace " + k.trace + " --frame-log " + k.frameLog +
                       " --screenshot " + k.screenshot;
    std::string out, err;
    EXPECT_EQ(Run(args, out, err), 2) << args;
    ExpectOneLine(err, k.message);
    EXPECT_EQ(Files(), before) << args;
  }
}

TEST_F(HeadlessProgram, ASuccessfulRunReplacesItsOutputsAndLeavesNothingElse) {
  Cartridge({0x18, 0xFE});
  std::ofstream(Path("old.txt")) << "the trace of an earlier run\n";
  fs::create_symlink("old.txt", Path("link.txt"));
  auto expected = Files();
  std::string out, err;
  ASSERT_EQ(Run("cart.gb --frames 1 --break none --trace link.txt --frame-log log.txt --screenshot s.png", out, err), 0)
      << err;
  // Written through the link, as opening it would: the link stays, its file holds the trace.
  EXPECT_EQ(fs::read_symlink(Path("link.txt")), "old.txt");
  EXPECT_EQ(Read(Path("old.txt")).rfind("A:01 F:08 B:00 C:13 D:00 E:D8 H:01 L:4D SP:FFFE PC:0100", 0), 0u);
  expected["old.txt"] = Read(Path("old.txt"));
  expected["log.txt"] = Read(Path("log.txt"));
  expected["s.png"] = Read(Path("s.png"));
  EXPECT_EQ(Files(), expected);
  EXPECT_EQ(std::count(expected["log.txt"].begin(), expected["log.txt"].end(), '\n'), 1);

  // A link to a file not there yet is written through as well, to that file, wherever it is.
  fs::create_directory(dir_ / "sub");
  struct Link { std::string link, target, written; } links[] = {
      {"to-new.txt", "new.txt", "new.txt"},
      {"to-sub.txt", "sub/made.txt", "sub/made.txt"},
      {"sub/up.txt", "../up.txt", "up.txt"},
      {"chain.txt", "to-last.txt", "last.txt"},  // and to-last.txt leads on to last.txt
  };
  fs::create_symlink("last.txt", Path("to-last.txt"));
  for (const Link& l : links) fs::create_symlink(l.target, Path(l.link));
  expected = Files();
  for (const Link& l : links) {
    ASSERT_EQ(Run("cart.gb --frames 1 --break none --state " + l.link, out, err), 0) << l.link << ": " << err;
    EXPECT_EQ(fs::read_symlink(Path(l.link)), l.target);
    EXPECT_EQ(Read(Path(l.written)).rfind("a=", 0), 0u) << l.link;
    expected[l.written] = Read(Path(l.written));
    EXPECT_EQ(Files(), expected) << l.link;
  }

  // Devices are written directly, so discarding an output keeps working, and one device takes
  // any number of them.
  ASSERT_EQ(Run("cart.gb --frames 1 --break none --trace /dev/null --frame-log log.txt", out, err), 0) << err;
  EXPECT_EQ(Files(), expected);
  ASSERT_EQ(Run("cart.gb --frames 1 --break none --trace /dev/null --frame-log /dev/null --state /dev/null", out, err), 0)
      << err;
  EXPECT_EQ(Files(), expected);
}

TEST_F(HeadlessProgram, RefusesOneFileInTwoRoles) {
  Cartridge({0x18, 0xFE});
  std::ofstream(Path("in.txt")) << "0 a\n";
  std::ofstream(Path("old.txt")) << "kept\n";
  fs::create_hard_link(Path("old.txt"), Path("hard.txt"));
  fs::create_symlink("old.txt", Path("soft.txt"));
  fs::create_symlink("st.txt", Path("dangling.txt"));
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("../sub/new.txt", Path("sub/dangling.txt"));
  struct Case { std::string args, message; } cases[] = {
      {"--trace x --frame-log x", "the trace file 'x' and the frame log 'x' are the same file"},
      {"--trace ./x --frame-log x", "the trace file './x' and the frame log 'x' are the same file"},
      {"--frame-log sub/../x --screenshot " + Path("x"), "the frame log 'sub/../x' and the screenshot '" + Path("x")},
      {"--trace hard.txt --screenshot old.txt", "the trace file 'hard.txt' and the screenshot 'old.txt' are the same"},
      {"--trace soft.txt --frame-log old.txt", "the trace file 'soft.txt' and the frame log 'old.txt' are the same"},
      {"--input /dev/null --trace /dev/null", "the trace file '/dev/null' is the input file '/dev/null'"},
      {"--screenshot ./cart.gb", "the screenshot './cart.gb' is the cartridge 'cart.gb'"},
      {"--input in.txt --frame-log sub/../in.txt", "the frame log 'sub/../in.txt' is the input file 'in.txt'"},
      // A link to a file not there yet names the file it would create.
      {"--trace st.txt --state dangling.txt", "the trace file 'st.txt' and the state file 'dangling.txt' are the same"},
      {"--state sub/dangling.txt --trace sub/new.txt", "the trace file 'sub/new.txt' and the state file 'sub/dangling.txt'"},
  };
  const auto before = Files();
  for (const auto& k : cases) {
    std::string out, err;
    EXPECT_EQ(Run("cart.gb --frames 1 --break none " + k.args, out, err), 2) << k.args;
    ExpectOneLine(err, k.message);
    EXPECT_EQ(Files(), before) << k.args;
  }
}

TEST_F(HeadlessProgram, InputScriptOfTheLargestSizeIsRead) {
  Cartridge({0x18, 0xFE});
  std::string script = "0 a\n#";
  script.resize(MaxInputScriptBytes, 'x');
  std::ofstream(Path("in.txt"), std::ios::binary) << script;
  std::string out, err;
  EXPECT_EQ(Run("cart.gb --frames 1 --input in.txt", out, err), 0) << err;
}

TEST_F(HeadlessProgram, ScreenshotBeforeAnyFrameIsBlack) {
  std::string cart = Cartridge({0x18, 0xFE});
  std::string out, err;
  ASSERT_EQ(Run(cart + " --frames 1 --break none --screenshot " + Path("s.png") + " --frame-log " + Path("log.txt"), out, err), 0)
      << err;
  EXPECT_TRUE(fs::exists(Path("s.png")));
  // SHA-1 of 160 * 144 * 3 zero bytes: the LCD was never on, so nothing was drawn.
  EXPECT_NE(Read(Path("log.txt")).find("drawn=0 screen=c9a3861227a26e7fa5876996acc1fee1ad7342f3"), std::string::npos)
      << Read(Path("log.txt"));
}

TEST(HeadlessOptions, ReadsTheDebuggerOptions) {
  const Result<Options> o = ParseOptions(
      {"g.gb", "--sym", "g.sym", "--break", "Main", "--disassemble", "$150:4", "--back", "7", "--state", "s.txt"});
  ASSERT_TRUE(o.Ok()) << MessageOf(o);
  EXPECT_EQ(o->SymbolFile, "g.sym");
  EXPECT_EQ(o->BreakLabel, "Main");
  EXPECT_EQ(o->DisassembleAt, "$150");
  EXPECT_EQ(o->DisassembleCount, 4);
  EXPECT_EQ(o->Back, 7);
  EXPECT_EQ(o->StateFile, "s.txt");

  const Result<Options> hex = ParseOptions({"g.gb", "--break", "$150", "--disassemble", "Loop"});
  ASSERT_TRUE(hex.Ok()) << MessageOf(hex);
  EXPECT_EQ(hex->BreakAddress, 0x150);
  EXPECT_EQ(hex->BreakLabel, "");
  EXPECT_EQ(hex->DisassembleAt, "Loop");
  EXPECT_EQ(hex->DisassembleCount, 16);

  struct Case { std::vector<std::string> args; std::string message; } cases[] = {
      {{"g.gb", "--back", "-1"}, "--back needs a whole number of instructions, not '-1'"},
      {{"g.gb", "--back", "x"}, "--back needs a whole number of instructions, not 'x'"},
      {{"g.gb", "--disassemble", "0x150:0"}, "--disassemble needs a count from 1 to 65536 after the colon"},
      {{"g.gb", "--disassemble", "0x150:"}, "--disassemble needs a count from 1 to 65536 after the colon"},
      {{"g.gb", "--disassemble", "12 z"}, "--disassemble needs an address from 0 to 0xFFFF or a label, not '12 z'"},
      {{"g.gb", "--disassemble", "0x10000:2"}, "--disassemble needs an address from 0 to 0xFFFF or a label"},
      {{"g.gb", "--sym", ""}, "option --sym needs a file name"},
      {{"g.gb", "--state"}, "option --state needs a value"},
  };
  for (const auto& k : cases) {
    const Result<Options> b = ParseOptions(k.args);
    ASSERT_FALSE(b.Ok()) << ::testing::PrintToString(k.args);
    EXPECT_EQ(MessageOf(b).rfind(k.message, 0), 0u) << MessageOf(b);
  }
}

TEST_F(HeadlessProgram, LabelsNameTheBreakpointAndTheListing) {
  Cartridge({0x00, 0x00, 0xC3, 0x50, 0x01, 0x27});  // NOP; NOP; JP Target; DAA
  std::ofstream(Path("cart.sym")) << "; labels\n00:0100 Entry\n00:0150 Target\n";
  std::string out, err;
  ASSERT_EQ(Run("cart.gb --frames 5 --sym cart.sym --break Target --disassemble Entry:4", out, err), 0) << err;
  EXPECT_EQ(out,
            "Break at: 150\n"
            "Entry:\n"
            "0100  00        NOP\n"
            "0101  00        NOP\n"
            "0102  C3 50 01  JP Target\n"
            "0105  27        NOP  ; DAA: does nothing here\n");
}

// The listing shows labels escaped, as messages do, both before their instruction and as its
// operand: a label file cannot drive the terminal or break a line.
TEST_F(HeadlessProgram, ListingShowsLabelsEscaped) {
  Cartridge({0xC3, 0x50, 0x01});  // JP 0x0150
  struct Case { std::string label, shown; } cases[] = {
      {"title\x1b]0\x07", "title\\x1B]0\\x07"},
      {"clear\x1b[2J", "clear\\x1B[2J"},
      {"back\\slash", "back\\\\slash"},
      {"\xC3\x89" "cran", "\\xC3\\x89cran"},
      {"csi\xC2\x9B" "2J", "csi\\xC2\\x9B2J"},
  };
  for (const Case& k : cases) {
    std::ofstream(Path("cart.sym")) << "00:0100 Entry" << k.label << "\n00:0150 " << k.label << "\n";
    std::string out, err;
    ASSERT_EQ(RunArgs({"cart.gb", "--frames", "0", "--sym", "cart.sym", "--disassemble", "0x100:1"}, out, err), 0)
        << k.shown << ": " << err;
    EXPECT_EQ(out, "Entry" + k.shown + ":\n0100  C3 50 01  JP " + k.shown + "\n") << k.shown;
  }
}

TEST_F(HeadlessProgram, DebuggerOptionsNameWhatIsWrong) {
  Cartridge({0x18, 0xFE});
  std::ofstream(Path("cart.sym")) << "00:0100 Entry\n";
  struct Case { std::string args, message; } cases[] = {
      {"--break Entry", "--break names the label 'Entry', but no --sym file was given\n"},
      {"--sym cart.sym --break Exit", "--break: there is no label 'Exit' in the symbol file 'cart.sym'\n"},
      {"--sym cart.sym --disassemble Exit:2", "--disassemble: there is no label 'Exit' in the symbol file"},
      {"--sym missing.sym", "cannot read the symbol file 'missing.sym' (No such file or directory)\n"},
      {"--frames 1 --back 8681", "--back 8681 goes past the start of the history, which holds 8680 instructions\n"},
      {"--sym cart.sym --state cart.sym", "the state file 'cart.sym' is the symbol file 'cart.sym'"},
      {"--break 12z", "--break names the label '12z', but no --sym file was given\n"},
      {"--sym cart.sym --disassemble 12z", "--disassemble: there is no label '12z' in the symbol file 'cart.sym'\n"},
  };
  const auto before = Files();
  for (const auto& k : cases) {
    std::string out, err;
    EXPECT_EQ(Run("cart.gb --break none --trace t.txt --state s.txt " + k.args, out, err), 2) << k.args;
    ExpectOneLine(err, k.message);
    EXPECT_EQ(Files(), before) << k.args;
  }
}

// SIGTERM, SIGINT and SIGHUP end a run as they would without it being written, leaving nothing
// behind, and with the status the signal gives.
TEST_F(HeadlessProgram, ASignalEndsTheRunAndLeavesNothing) {
  Cartridge({0x18, 0xFE});
  const auto before = Files();
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const pid_t pid = Start({"cart.gb", "--frames", "100000000", "--break", "none", "--trace", "t.txt", "--frame-log",
                             "f.txt", "--screenshot", "s.png", "--state", "st.txt"});
    // The four temporaries are made after the signals are taken over, and before the first frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Files().size() < before.size() + 4 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a few frames into the run
    ASSERT_EQ(::kill(pid, signal), 0);
    EXPECT_EQ(Wait(pid), 128 + signal) << strsignal(signal);
    EXPECT_EQ(Files(), before) << strsignal(signal);
  }
}

// A signal while the outputs are moved into place, or a move refused, never leaves an output
// missing: each is there as the run made it or as it was before. The moves are reached the same
// way every time through a library put before the C library's rename().
TEST_F(HeadlessProgram, AnEndDuringTheMovesLeavesEachOutputOldOrNew) {
  Cartridge({0x00, 0x00, 0xC3, 0x50, 0x01});  // NOP; NOP; JP 0x0150
  const std::vector<std::string> run = {"cart.gb", "--frames", "3", "--break", "none"};
  // The outputs in the order they are moved: the frame log, the state line, the saved state.
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {"--frame-log", "f.txt"}, {"--state", "st.txt"}, {"--save-state", "s.state"}};
  std::vector<std::string> args = run;
  std::map<std::string, std::string> made;
  for (const auto& [option, name] : outputs) args.insert(args.end(), {option, "new-" + name});
  std::string out, err;
  ASSERT_EQ(RunArgs(args, out, err), 0) << err;
  args = run;
  for (const auto& [option, name] : outputs) {
    made[name] = Read(Path("new-" + name));
    fs::remove(Path("new-" + name));
    args.insert(args.end(), {option, name});
  }

  struct Case {
    std::string at;        // TANDRA_TEST_AT_RENAME
    int status;
    std::string outputs;  // each output afterwards, in the order above: "new" or "old"
    std::string message;  // on standard error, when the run fails
  } cases[] = {
      {"1 signal 15", 128 + SIGTERM, "new new new", ""},
      {"2 signal 15", 128 + SIGTERM, "new new new", ""},
      {"3 signal 15", 128 + SIGTERM, "new new new", ""},
      {"2 signal 2", 128 + SIGINT, "new new new", ""},
      {"3 signal 1", 128 + SIGHUP, "new new new", ""},
      {"1 fail", 2, "old old old", "cannot write the frame log 'f.txt' (Input/output error)"},
      {"2 fail", 2, "new old old", "cannot write the state file 'st.txt' (Input/output error)"},
      {"3 fail", 2, "new new old", "cannot write the saved state 's.state' (Input/output error)"},
  };
  for (const Case& k : cases) {
    for (const auto& [option, name] : outputs) std::ofstream(Path(name)) << "before the run\n";
    const int status = Wait(Start(args, {"LD_PRELOAD=" TANDRA_RENAME_SHIM, "TANDRA_TEST_AT_RENAME=" + k.at}));
    EXPECT_EQ(status, k.status) << k.at;
    std::map<std::string, std::string> expected;
    std::istringstream which(k.outputs);
    for (const auto& [option, name] : outputs) {
      std::string word;
      which >> word;
      expected[name] = word == "new" ? made[name] : "before the run\n";
    }
    auto files = Files();
    files.erase("cart.gb");
    EXPECT_EQ(files, expected) << k.at;
    const std::string error = Read(Path("err.txt"));
    if (k.message.empty()) {
      EXPECT_EQ(error, "") << k.at;
    } else {
      ExpectOneLine(error, k.message);
    }
  }
}

// Every output moved into place is on the disk first: each is synced, and all of them before the
// first is moved, so that a crash of the system during the moves cannot leave a file half written.
TEST_F(HeadlessProgram, OutputsAreOnTheDiskBeforeAnyIsMoved) {
  Cartridge({0x18, 0xFE});
  const std::string log = Path("calls.log");
  const pid_t pid = Start({"cart.gb", "--frames", "2", "--break", "none", "--trace", "t.txt", "--frame-log", "f.txt",
                           "--screenshot", "s.png", "--state", "st.txt", "--save-state", "s.state", "--save-replay",
                           "r.replay"},
                          {"LD_PRELOAD=" TANDRA_RENAME_SHIM, "TANDRA_TEST_CALL_LOG=" + log});
  ASSERT_EQ(Wait(pid), 0) << Read(Path("err.txt"));
  std::istringstream calls(Read(log));
  std::vector<std::string> synced;
  int moved = 0;
  for (std::string call, from, to; calls >> call;) {
    if (call == "fsync") {
      calls >> from;
      EXPECT_EQ(moved, 0) << "synced after a move: " << from;
      synced.push_back(fs::path(from).filename().string());
    } else {
      calls >> from >> to;
      const std::string name = fs::path(from).filename().string();
      EXPECT_NE(std::find(synced.begin(), synced.end(), name), synced.end()) << "moved unsynced: " << from;
      ++moved;
    }
  }
  EXPECT_EQ(moved, 6);
}

// A run started with standard output or error closed writes each output as it would otherwise:
// the text meant for a closed stream goes nowhere, not into the first file the run opens.
TEST_F(HeadlessProgram, ClosedStandardStreamsTakeNoOutput) {
  Cartridge({0x27, 0x00, 0xC3, 0x50, 0x01});  // DAA, which --warn names on standard error; JP 0x0150
  const std::vector<std::string> args = {"cart.gb", "--frames", "100", "--break", "0x150", "--warn",
                                         "--save-state", "s.state", "--state", "st.txt"};
  std::string out, err;
  ASSERT_EQ(RunArgs(args, out, err), 0) << err;
  ASSERT_EQ(out, "Break at: 150\n");
  ASSERT_NE(err, "");
  auto expected = Files();
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{1}, {2}, {1, 2}, {0, 1, 2}, {0}}) {
    for (const char* name : {"s.state", "st.txt"}) fs::remove(Path(name));
    EXPECT_EQ(Wait(Start(args, {}, closed)), 0) << ::testing::PrintToString(closed);
    EXPECT_EQ(Files(), expected) << ::testing::PrintToString(closed);
  }
}

// A reader that stops reading (head) is a write error like any other: one line, status 2, and
// no output left.
TEST_F(HeadlessProgram, AClosedPipeIsAnError) {
  Cartridge({0x18, 0xFE});
  struct Case { std::string args, pipe, message; } cases[] = {
      {"--frames 1 --disassemble 0:65536", " | head -1 >/dev/null",
       std::string("cannot write to standard output (") + std::strerror(EPIPE) + ")\n"},
      {"--frames 100 --trace >(head -c 100 >/dev/null)", "",
       std::string("cannot write the trace file '/dev/fd/")},
  };
  const auto before = Files();
  for (const auto& k : cases) {
    const std::string command = "cd '" + dir_.string() + "' && '" + TANDRA_HEADLESS + "' cart.gb --break none " +
                                "--state st.txt --frame-log f.txt " + k.args + " 2>err.txt" + k.pipe +
                                "; exit ${PIPESTATUS[0]}";
    ::setenv("TANDRA_TEST_COMMAND", command.c_str(), 1);
    const int status = std::system("bash -c \"$TANDRA_TEST_COMMAND\"");
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 2) << command;
    const std::string err = Read(Path("err.txt"));
    ExpectOneLine(err, k.message);
    EXPECT_NE(err.find(std::strerror(EPIPE)), std::string::npos) << err;
    EXPECT_EQ(Files(), before) << command;
  }
}

// Names and labels in messages are shown escaped and whole: a newline or an escape sequence in
// one keeps the message to one line and away from the terminal.
TEST_F(HeadlessProgram, MessagesShowNamesEscaped) {
  Cartridge({0x18, 0xFE});
  std::ofstream(Path("cart.sym")) << "00:0100 Entry\n";
  std::ofstream(Path("bad\x1b.txt")) << "0 fly\n";
  std::ofstream(Path("zeros.txt")) << std::string(100, '\0') << " a\n";
  struct Case { std::vector<std::string> args; std::string message; } cases[] = {
      {{"new\nline.gb"}, "Cannot load \"new\\x0Aline.gb\": the file does not exist.\n"},
      {{"cart.gb", "x\x1b[2J"}, "more than one cartridge given: 'x\\x1B[2J' (see --help)\n"},
      {{"cart.gb", "--break", "a\x1b[31mred"}, "--break names the label 'a\\x1B[31mred', but no --sym file was given\n"},
      {{"cart.gb", "--sym", "cart.sym", "--break", "Exit\x1b[0m"}, "there is no label 'Exit\\x1B[0m' in the symbol file"},
      {{"cart.gb", "--sym", "s\ny.sym"}, "cannot read the symbol file 's\\x0Ay.sym' (No such file or directory)\n"},
      {{"cart.gb", "--input", "i\nn.txt"}, "cannot read the input file 'i\\x0An.txt' (No such file or directory)\n"},
      {{"cart.gb", "--input", "bad\x1b.txt"}, "bad\\x1B.txt:1: unknown key 'fly'\n"},
      {{"cart.gb", "--input", "zeros.txt"}, "zeros.txt:1: '" + std::string(10, '*') + "...' is not a frame number\n"},
      {{"cart.gb", "--state", "missing\n/st.txt"}, "cannot write the state file 'missing\\x0A/st.txt' (No such file"},
      {{"cart.gb", "--trace", "t\n.txt", "--frame-log", "t\n.txt"},
       "the trace file 't\\x0A.txt' and the frame log 't\\x0A.txt' are the same file\n"},
  };
  const auto before = Files();
  for (auto k : cases) {
    for (size_t star; (star = k.message.find('*')) != std::string::npos;) k.message.replace(star, 1, "\\x00");
    k.args.insert(k.args.end(), {"--frames", "1"});
    std::string out, err;
    EXPECT_EQ(RunArgs(k.args, out, err), 2) << ::testing::PrintToString(k.args);
    ExpectOneLine(err, k.message);
    EXPECT_EQ(Files(), before) << ::testing::PrintToString(k.args);
  }
}

// The temporary beside an output keeps within the folder's limit on a name's length, however
// near it the output's own name comes.
TEST_F(HeadlessProgram, WritesOutputsWithNamesOfTheLongestLength) {
  Cartridge({0x18, 0xFE});
  auto expected = Files();
  for (size_t length = 247; length <= 255; ++length) {
    const std::string state(length, 's');
    // Two bytes a character: the temporary's name is cut between two characters, not inside one.
    std::string log;
    while (log.size() + 2 <= length) log += "\xC3\xA9";
    log.resize(length, 'l');
    std::string out, err;
    ASSERT_EQ(RunArgs({"cart.gb", "--frames", "1", "--break", "none", "--state", state, "--frame-log", log}, out, err), 0)
        << length << ": " << err;
    expected[state] = Read(Path(state));
    expected[log] = Read(Path(log));
    EXPECT_EQ(Files(), expected) << length;
  }
}

// Every label a symbol file holds can be named, whatever its first character; a label spelled like
// an address cannot, since an address comes first, and the run says so once as it reads the file.
TEST_F(HeadlessProgram, NamesEveryLabelButThoseSpelledLikeAnAddress) {
  Cartridge({0x00, 0x00, 0xC3, 0x50, 0x01});  // NOP; NOP; JP 0x0150
  std::ofstream(Path("cart.sym")) << "00:0150 \xC3\x89" "cran\n00:0102 12z\n00:0101 1234\n00:0101 none\n00:0101 $300\n"
                                     "00:0101 0x200\n";
  std::string out, err;
  ASSERT_EQ(RunArgs({"cart.gb", "--frames", "2", "--sym", "cart.sym", "--break", "\xC3\x89" "cran", "--disassemble", "12z:1"},
                    out, err),
            0)
      << err;
  EXPECT_EQ(out, "Break at: 150\n12z:\n0102  C3 50 01  JP \\xC3\\x89cran\n");
  const std::string note =
      "tandra-headless: note: the symbol file 'cart.sym' has labels that --break and --disassemble cannot name, since "
      "an address (or none, for --break) comes first: '1234', '$300', '0x200' and 1 more\n";
  EXPECT_EQ(err, note);

  // The address, not the label.
  ASSERT_EQ(RunArgs({"cart.gb", "--frames", "1", "--sym", "cart.sym", "--break", "1234", "--state", "s.txt"}, out, err), 0)
      << err;
  EXPECT_NE(Read(Path("s.txt")).find(" break=04d2 "), std::string::npos) << Read(Path("s.txt"));
  EXPECT_EQ(err, note);
}

// The fields of a --state line, by name.
std::map<std::string, std::string> StateFields(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    const size_t equals = word.find('=');
    fields[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return fields;
}

// After going back, the registers are those the trace showed before that instruction, and Ram
// is as it was: going back a whole frame gives the state a shorter run ended with.
TEST_F(HeadlessProgram, GoingBackGivesTheStateTheRunWasInThen) {
  // A loop that changes registers and memory: INC A; LD (HL+),A; ADD A,L; PUSH AF; POP BC; JR back
  Cartridge({0x21, 0x00, 0xC0, 0x3C, 0x22, 0x85, 0xF5, 0xC1, 0x18, 0xF9});
  std::string out, err;
  ASSERT_EQ(Run("cart.gb --frames 3 --break none --trace t.txt --back 12345 --state back.txt", out, err), 0) << err;
  std::vector<std::string> trace;
  std::istringstream traceText(Read(Path("t.txt")));
  for (std::string line; std::getline(traceText, line);) trace.push_back(line);
  ASSERT_EQ(trace.size(), 3u * 8680u);
  const std::string then = trace[trace.size() - 12345];  // "A:01 F:08 B:00 ... SP:FFFE PC:0100 PCMEM:..."
  auto state = StateFields(Read(Path("back.txt")));
  for (auto [name, field] : std::vector<std::pair<std::string, std::string>>{
           {"a", "A"}, {"f", "F"}, {"b", "B"}, {"c", "C"}, {"d", "D"}, {"e", "E"}, {"h", "H"}, {"l", "L"},
           {"sp", "SP"}, {"pc", "PC"}}) {
    const size_t at = then.find(field + ":") + field.size() + 1;
    std::string value = then.substr(at, then.find(' ', at) - at);
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(state[name], value) << name << " in " << then;
  }

  ASSERT_EQ(Run("cart.gb --frames 2 --break none --state two.txt", out, err), 0) << err;
  ASSERT_EQ(Run("cart.gb --frames 3 --break none --back 8680 --state back-one.txt", out, err), 0) << err;
  EXPECT_EQ(Read(Path("back-one.txt")), Read(Path("two.txt")));
  EXPECT_NE(Read(Path("back.txt")), Read(Path("two.txt")));
}

TEST_F(HeadlessProgram, StateLineHoldsEveryField) {
  Cartridge({0x3E, 0x42, 0x18, 0xFE});  // LD A,0x42; JR -2
  std::string out, err;
  ASSERT_EQ(Run("cart.gb --frames 1 --input in.txt --state s.txt", out, err), 2);  // no input file yet
  std::ofstream(Path("in.txt")) << "0 up a start\n";
  ASSERT_EQ(Run("cart.gb --frames 1 --break 0x1234 --input in.txt --state s.txt", out, err), 0) << err;
  const std::string line = Read(Path("s.txt"));
  const std::string head =
      "a=42 f=08 b=00 c=13 d=00 e=d8 h=01 l=4d zf=1 cf=0 ime=1 pc=0102 sp=fffe opcode=18 bank=01 break=1234 "
      "directions=04 buttons=09 ram=";
  ASSERT_EQ(line.rfind(head, 0), 0u) << line;
  // After one frame of this code only DIV (0xFF04, 155 counts down from 0) and STAT (0xFF41, the
  // coincidence with LYC 0 at the frame's end) are not zero.
  QByteArray ram(RamSize * 4, '\0');
  ram[(0xFF04 - 0x8000) * 4] = static_cast<char>(101);
  ram[(0xFF41 - 0x8000) * 4] = static_cast<char>(4);
  EXPECT_EQ(line.substr(head.size()),
            QCryptographicHash::hash(ram, QCryptographicHash::Sha1).toHex().toStdString() + "\n");
}

TEST(HeadlessOptions, ReadsTheStateAndReplayOptions) {
  const Result<Options> o = ParseOptions({"g.gb", "--load-state", "a.state", "--save-state", "b.state",
                                          "--save-replay", "c.replay", "--frames", "5"});
  ASSERT_TRUE(o.Ok()) << MessageOf(o);
  EXPECT_EQ(o->LoadStateFile, "a.state");
  EXPECT_EQ(o->SaveStateFile, "b.state");
  EXPECT_EQ(o->SaveReplayFile, "c.replay");
  EXPECT_FALSE(o->BreakGiven);
  EXPECT_TRUE(ParseOptions({"g.gb", "--break", "none"})->BreakGiven);
  const Result<Options> replay = ParseOptions({"g.gb", "--replay", "r.replay", "--state", "s.txt", "--save-replay", "again"});
  ASSERT_TRUE(replay.Ok()) << MessageOf(replay);
  EXPECT_EQ(replay->ReplayFile, "r.replay");

  // A replay brings its own calls, joypad, breakpoints and first state.
  for (const auto& [extra, option] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--frames", "60"}, "--frames"}, {{"--break", "none"}, "--break"}, {{"--break", "0"}, "--break"},
           {{"--input", "in.txt"}, "--input"}, {{"--load-state", "s.state"}, "--load-state"}}) {
    std::vector<std::string> args = {"g.gb", "--replay", "r.replay"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(MessageOf(ParseOptions(args)), option + " cannot go with --replay, which runs the replay's own calls");
  }
}

// A hand-built cartridge whose state depends on the joypad and changes its bank (it stores what
// it reads from the joypad register all through memory), and the demo.
class HeadlessSavedRuns : public HeadlessProgram {
 protected:
  std::vector<std::string> Cartridges() {
    std::vector<std::string> carts = {Cartridge({0x21, 0x00, 0xC0, 0x3E, 0x20, 0xE0, 0x00, 0xF0, 0x00, 0x22, 0x18, 0xF7})};
#ifdef TANDRA_DEMO_CARTRIDGE
    carts.push_back(TANDRA_DEMO_CARTRIDGE);
#endif
    return carts;
  }
};

// N frames, saved, then M more from the saved state in a fresh process: the state a single run of
// N + M frames ends in, the input script's frames counted from each run's start.
TEST_F(HeadlessSavedRuns, ASavedStateGoesOnAsTheRunWouldHave) {
  std::ofstream(Path("whole.txt")) << "0 -\n80 right\n96 right down a\n130 left b\n150 start select\n";
  std::ofstream(Path("rest.txt")) << "30 left b\n50 start select\n";
  for (const std::string& cart : Cartridges()) {
    for (const std::string breakpoint : {"", " --break none"}) {
      std::string out, err;
      ASSERT_EQ(Run(cart + breakpoint + " --frames 160 --input whole.txt --state whole.state.txt", out, err), 0) << err;
      ASSERT_EQ(Run(cart + breakpoint + " --frames 100 --input whole.txt --save-state at100.state", out, err), 0) << err;
      ASSERT_EQ(Run(cart + " --load-state at100.state --frames 60 --input rest.txt --state rest.state.txt", out, err), 0)
          << err;
      EXPECT_EQ(Read(Path("rest.state.txt")), Read(Path("whole.state.txt"))) << cart << breakpoint;
      EXPECT_NE(Read(Path("rest.state.txt")).find(" directions=00 buttons=0c "), std::string::npos);
    }
  }
  // A --break given replaces the state's breakpoint; without it the state's holds.
  std::string out, err;
  ASSERT_EQ(Run("cart.gb --break none --frames 2 --save-state at2.state", out, err), 0) << err;
  ASSERT_EQ(Run("cart.gb --load-state at2.state --frames 0 --state kept.txt", out, err), 0) << err;
  ASSERT_EQ(Run("cart.gb --load-state at2.state --frames 0 --break 0x2345 --state replaced.txt", out, err), 0) << err;
  EXPECT_EQ(StateFields(Read(Path("kept.txt")))["break"], "none");
  EXPECT_EQ(StateFields(Read(Path("replaced.txt")))["break"], "2345");
}

// A run saved as a replay and replayed in a fresh process: the same state, picture, frame log,
// trace and break report.
TEST_F(HeadlessSavedRuns, AReplayGivesTheRunAgain) {
  std::ofstream(Path("in.txt")) << "0 -\n80 right\n96 right down a\n130 left b\n150 start select\n";
  const std::string outputs = " --state s.txt --screenshot p.png --frame-log f.txt";
  for (const std::string& cart : Cartridges()) {
    std::string out, err;
    ASSERT_EQ(Run(cart + " --frames 40 --input in.txt --save-state at40.state", out, err), 0) << err;
    for (const std::string run : {" --frames 170 --input in.txt", " --frames 170 --input in.txt --break none",
                                   " --frames 3 --break 0x109", " --load-state at40.state --frames 130 --input in.txt"}) {
      // The outputs of a run, and what it wrote on standard output.
      const auto outputsOf = [&](const std::string& args) {
        std::map<std::string, std::string> made;
        EXPECT_EQ(Run(cart + args + outputs, out, err), 0) << err;
        for (const std::string name : {"s.txt", "p.png", "f.txt"}) made[name] = Read(Path(name));
        made["out"] = out;
        return made;
      };
      const auto original = outputsOf(run);
      const bool breakpointOff = run.find("--break none") != std::string::npos;
      EXPECT_EQ(original.at("s.txt").find(" break=none ") != std::string::npos, breakpointOff) << run;
      EXPECT_EQ(outputsOf(run + " --save-replay r.replay"), original) << "recording changes nothing";
      EXPECT_EQ(outputsOf(" --replay r.replay"), original) << cart << run;
      // Recorded again, the replay is the same file.
      ASSERT_EQ(Run(cart + " --replay r.replay --save-replay again.replay", out, err), 0) << err;
      EXPECT_EQ(Read(Path("again.replay")), Read(Path("r.replay")));
    }
  }
  std::string out, err;
  ASSERT_EQ(Run("cart.gb --frames 3 --break 0x109 --save-replay r.replay", out, err), 0) << err;
  EXPECT_EQ(out, "Break at: 109\n");
}

// Steps and frames the debugger ended part way, which the runner never makes itself, are played
// as the core makes them.
TEST_F(HeadlessSavedRuns, AReplayMakesStepsAndPartialFramesAsTheCoreDoes) {
  const std::string cart = Cartridges().front();
  std::ifstream file(cart, std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, image).Ok());
  debug::Replay replay;
  replay.Start = files::StateOf(m);
  const debug::ReplayCall calls[] = {
      {debug::ReplayCall::Frame, 0, 1, 0, 0x8000},        {debug::ReplayCall::Step, 0, 2, 0, 0x8000},
      {debug::ReplayCall::Step, 0, 2, 0, 0x8000},         {debug::ReplayCall::PartialFrame, 1000, 4, 1, 0x8000},
      {debug::ReplayCall::PartialFrame, 0, 4, 1, 0x8000}, {debug::ReplayCall::Frame, 0, 8, 2, 0x8000},
      {debug::ReplayCall::Step, 0, 8, 2, 0x8000},         {debug::ReplayCall::Frame, 0, 8, 2, 0x0105},
  };
  uint64_t instructions = 0;
  for (const debug::ReplayCall& call : calls) {
    debug::AppendCall(replay, call);
    debug::SetCallInputs(m, call, false);
    int32_t left = call.Instructions;
    (void)RunCpuObserved(m, call.What == debug::ReplayCall::Step, [&](const Machine&) {
      if (call.What == debug::ReplayCall::PartialFrame && left-- == 0) return true;
      ++instructions;
      return false;
    });
  }
  ASSERT_TRUE(debug::WriteReplayFile(Path("calls.replay"), replay, files::Sha1Of(image)).Ok());
  std::string out, err;
  ASSERT_EQ(Run(cart + " --replay calls.replay --state s.txt --trace t.txt --frame-log f.txt", out, err), 0) << err;
  EXPECT_EQ(Read(Path("s.txt")), StateLine(m) + "\n");
  const std::string trace = Read(Path("t.txt")), log = Read(Path("f.txt"));
  EXPECT_EQ(static_cast<uint64_t>(std::count(trace.begin(), trace.end(), '\n')), instructions);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << "a log line after each frame call, none after a step";
  EXPECT_EQ(out, "Break at: 105\n");
}

// A partial frame that its frame's breakpoint ends before its count cannot come from a recording:
// the runner refuses the replay as the desktop program does, and writes nothing.
TEST_F(HeadlessSavedRuns, RefusesAReplayWhosePartialFrameEndsEarly) {
  const std::string cart = Cartridges().front();
  std::ifstream file(cart, std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Machine m;
  ASSERT_TRUE(LoadCartridge(m, image).Ok());
  debug::Replay replay;
  replay.Start = files::StateOf(m);
  debug::AppendCall(replay, {debug::ReplayCall::PartialFrame, 8000, 0, 0, 0x0105});
  debug::AppendCall(replay, {debug::ReplayCall::Frame, 0, 0, 0, 0x0105});
  ASSERT_TRUE(debug::WriteReplayFile(Path("early.replay"), replay, files::Sha1Of(image)).Ok());
  const auto before = Files();
  std::string out, err;
  EXPECT_EQ(Run(cart + " --replay early.replay --state s.txt --frame-log f.txt", out, err), 2);
  ExpectOneLine(err, "Cannot load the replay \"early.replay\": call 0 of the replay stops a frame after 8000 "
                     "instructions, but the frame ends after 2.\n");
  EXPECT_EQ(Files(), before);
}

TEST_F(HeadlessSavedRuns, RefusesAFileOfAnotherCartridgeOrDamagedAndWritesNothing) {
  const std::string cart = Cartridges().front();
  std::string out, err;
  ASSERT_EQ(Run(cart + " --frames 5 --save-state s.state --save-replay r.replay", out, err), 0) << err;
  std::vector<char> other(32768, 1);
  std::ofstream(Path("other.gb"), std::ios::binary).write(other.data(), static_cast<std::streamsize>(other.size()));
  const std::string state = Read(Path("s.state"));
  std::ofstream(Path("cut.state"), std::ios::binary) << state.substr(0, 100);
  std::ofstream(Path("newer.state"), std::ios::binary) << state.substr(0, 8) << '\x03' << state.substr(9);
  struct Case {
    std::string Args, Message;
  } cases[] = {
      {"other.gb --load-state s.state --save-state out.state", "Cannot load the state \"s.state\": it was made for another cartridge.\n"},
      {"other.gb --replay r.replay --save-replay out.replay", "Cannot load the replay \"r.replay\": it was made for another cartridge.\n"},
      {"cart.gb --load-state cut.state", "Cannot load the state \"cut.state\": it is cut short: 100 bytes of 32925.\n"},
      {"cart.gb --load-state newer.state",
       "Cannot load the state \"newer.state\": it was made by a newer Tandra (state format 3; this one reads format 2 and older).\n"},
      {"cart.gb --load-state r.replay", "Cannot load the state \"r.replay\": it is not a Tandra state file.\n"},
      {"cart.gb --replay s.state", "Cannot load the replay \"s.state\": it is not a Tandra replay file.\n"},
      {"cart.gb --load-state s.state --save-state s.state", "the saved state 's.state' is the state to load 's.state'\n"},
      {"cart.gb --replay r.replay --save-replay r.replay", "the saved replay 'r.replay' is the replay 'r.replay'\n"},
  };
  const auto before = Files();
  for (const auto& k : cases) {
    EXPECT_EQ(Run(k.Args + " --state out.txt --screenshot out.png", out, err), 2) << k.Args;
    ExpectOneLine(err, k.Message);
    EXPECT_EQ(Files(), before) << k.Args;
  }
}

TEST(HeadlessOptions, WarnIsAFlag) {
  const Result<Options> warn = ParseOptions({"g.gb", "--warn", "--frames", "2"});
  ASSERT_TRUE(warn.Ok()) << MessageOf(warn);
  EXPECT_TRUE(warn->Warn);
  EXPECT_EQ(warn->Frames, 2);
  EXPECT_FALSE(ParseOptions({"g.gb"})->Warn);
}

// LD A,0x80; LDH (0x26),A; PUSH AF; POP AF; DAA; NOP; STOP; JR 0x100: each kind comes round
// every loop, and is named once.
const std::vector<int> UnmodelledLoop = {0x3E, 0x80, 0xE0, 0x26, 0xF5, 0xF1, 0x27, 0x00, 0x10, 0x18, 0xF5};

TEST_F(HeadlessProgram, WarnNamesEachKindOnceAfterTheBreakReports) {
  Cartridge(UnmodelledLoop);
  const std::string sound = "tandra-headless: Not modelled here: sound register FF26 written at 0102 (it is plain memory here)\n";
  const std::string push =
      "tandra-headless: Not modelled here: PUSH AF at 0104 (F holds only Z, as bit 3, and C, as bit 0: never H or N)\n";
  const std::string pop = "tandra-headless: Not modelled here: POP AF at 0105 (only bit 3 of F is kept, as Z, and bit 0, as C)\n";
  const std::string daa = "tandra-headless: Not modelled here: DAA at 0106 (this machine keeps only the Z and C flags)\n";
  const std::string stop = "tandra-headless: Not modelled here: STOP at 0108 (it does nothing and is one byte long)\n";
  struct Case {
    std::string args, out, err;
  } cases[] = {
      {"--frames 3 --break none --warn", "", sound + push + pop + daa + stop},
      {"--frames 3 --break 0x108 --warn", "Break at: 108\n", sound + push + pop + daa},
      {"--frames 3 --break 0x108 --warn --back 3", "Break at: 108\n", sound + push + pop + daa},
      {"--frames 3 --break none --warn --disassemble 0x106:1", "0106  27        NOP  ; DAA: does nothing here\n",
       sound + push + pop + daa + stop},
      {"--frames 3 --break none", "", ""},
  };
  for (const Case& c : cases) {
    std::string out, err;
    ASSERT_EQ(Run("cart.gb " + c.args, out, err), 0) << c.args << ": " << err;
    EXPECT_EQ(out, c.out) << c.args;
    EXPECT_EQ(err, c.err) << c.args;
  }
  // Standard output and error sent to one place: the break report, then the warnings.
  const std::string both = "cd " + dir_.string() + " && " + TANDRA_HEADLESS +
                           " cart.gb --frames 3 --break 0x108 --warn >both.txt 2>&1";
  ASSERT_EQ(std::system(both.c_str()), 0);
  EXPECT_EQ(Read(Path("both.txt")), "Break at: 108\n" + sound + push + pop + daa);
}

TEST_F(HeadlessProgram, WarnChangesNoOutputButStandardError) {
  Cartridge(UnmodelledLoop);
  const std::string outputs = " --frame-log log.txt --trace trace.txt --state state.txt --save-state saved.st";
  for (const std::string run : {"--frames 4 --break none", "--frames 4 --break 0x105", "--frames 2 --back 5"}) {
    std::string out, err, warnedOut, warnedErr;
    ASSERT_EQ(Run("cart.gb " + run + outputs, out, err), 0) << err;
    const std::map<std::string, std::string> files = Files();
    ASSERT_EQ(Run("cart.gb " + run + outputs + " --warn", warnedOut, warnedErr), 0) << warnedErr;
    EXPECT_EQ(Files(), files) << run;
    EXPECT_EQ(warnedOut, out) << run;
    EXPECT_EQ(err, "") << run;
    EXPECT_NE(warnedErr, "") << run;
  }
}

}  // namespace
}  // namespace tandra::headless
