// The headless runner: its parsers, and the program run on tiny hand-built cartridges.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/headless_options.h"
#include "tools/input_script.h"

namespace tandra::headless {
namespace {

namespace fs = std::filesystem;

TEST(HeadlessOptions, ParsesEveryOptionAndRejectsBadOnes) {
  Options o;
  EXPECT_FALSE(ParseOptions({"game.gb", "--frames", "5", "--break", "0x150", "--trace", "t.txt"}, o));
  EXPECT_EQ(o.Cartridge, "game.gb");
  EXPECT_EQ(o.Frames, 5);
  EXPECT_EQ(o.BreakAddress, 0x150);
  EXPECT_EQ(o.TraceFile, "t.txt");

  Options defaults;
  EXPECT_FALSE(ParseOptions({"game.gb"}, defaults));
  EXPECT_EQ(defaults.Frames, 60);
  EXPECT_EQ(defaults.BreakAddress, 0);

  Options none;
  EXPECT_FALSE(ParseOptions({"--break", "none", "g.gb"}, none));
  EXPECT_FALSE(none.BreakAddress.has_value());

  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {}, {"a.gb", "b.gb"}, {"a.gb", "--frames"}, {"a.gb", "--frames", "-1"}, {"a.gb", "--frames", "x"},
           {"a.gb", "--break", "12z"}, {"a.gb", "--colour", "1"}}) {
    Options b;
    EXPECT_TRUE(ParseOptions(bad, b).has_value()) << ::testing::PrintToString(bad);
  }
}

TEST(InputScript, HoldsExactlyTheKeysOfEachLine) {
  std::vector<InputChange> changes;
  ASSERT_FALSE(ParseInputScript("# warm-up\n\n0 -\n10 right a\n12 up down left right select start b\n20 -\n",
                                "in.txt", changes));
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[1].Frame, 10);
  EXPECT_EQ(changes[1].Directions, 1);
  EXPECT_EQ(changes[1].Buttons, 1);
  EXPECT_EQ(changes[2].Directions, 15);
  EXPECT_EQ(changes[2].Buttons, 14);
  EXPECT_EQ(changes[3].Directions + changes[3].Buttons, 0);
}

TEST(InputScript, NamesTheMalformedLine) {
  struct Case { const char* text; const char* message; } cases[] = {
      {"0 a\nx b\n", "in.txt:2: 'x' is not a frame number"},
      {"0 a\n3 jump\n", "in.txt:2: unknown key 'jump'"},
      {"5 a\n5 b\n", "in.txt:2: frame 5 does not come after"},
      {"\n\n4\n", "in.txt:3: no keys given"},
      {"1 - a\n", "in.txt:1: '-' must stand alone"},
      {"-3 a\n", "in.txt:1: '-3' is not a frame number"},
  };
  for (const auto& k : cases) {
    std::vector<InputChange> changes;
    auto error = ParseInputScript(k.text, "in.txt", changes);
    ASSERT_TRUE(error.has_value()) << k.text;
    EXPECT_EQ(error->rfind(k.message, 0), 0u) << *error;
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

  std::string Path(const char* name) { return (dir_ / name).string(); }

  // Runs the program; returns its exit status and fills stdout and stderr.
  int Run(const std::string& args, std::string& out, std::string& err) {
    std::string command = std::string(TANDRA_HEADLESS) + " " + args + " >" + Path("out.txt") + " 2>" + Path("err.txt");
    int status = std::system(command.c_str());
    out = Read(Path("out.txt"));
    err = Read(Path("err.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path dir_;
};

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
  struct Case { std::string args, message; } cases[] = {
      {Path("missing.gb"), "missing.gb"},
      {cart + " --frames many", "--frames"},
      {cart + " --input " + Path("bad-input.txt"), "bad-input.txt:2: unknown key 'fly'"},
      {cart + " --input " + Path("no-such-input.txt"), "no-such-input.txt"},
  };
  for (const auto& k : cases) {
    std::string out, err;
    EXPECT_EQ(Run(k.args + " --trace " + Path("t.txt") + " --screenshot " + Path("s.png"), out, err), 2) << k.args;
    EXPECT_NE(err.find(k.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(Path("t.txt")));
    EXPECT_FALSE(fs::exists(Path("s.png")));
  }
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

}  // namespace
}  // namespace tandra::headless
