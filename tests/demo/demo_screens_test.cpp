// The demo played by the headless runner with a fixed input script: the screen after a few
// chosen frames must match the committed pictures pixel for pixel. Set TANDRA_RERECORD_DEMO=1
// to write the current pictures as the new expected ones instead (then look at them).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One row is one test: Frames sets how long the runner plays and names the case, Name pairs the
// picture made with the committed one, and Shows appears only in messages.
struct Screen {
  int Frames;          // frames run before the screenshot
  const char* Name;    // expected/<Name>.png
  const char* Shows;   // what to look for in the picture
};

const Screen Screens[] = {
    {60, "frame060-title", "title, scrolled background, sprites at rest, no key held"},
    {100, "frame100-moving", "player moved right, flipped across; RT, DN and A shown held"},
    {140, "frame140-select-start", "8x8 sprites, player upside down; SELECT and START shown held"},
    {200, "frame200-both-flips", "8x16 sprites again, player moved up and flipped both ways"},
};

// Names the case in test output.
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.Name; }

// std::system hands the command to a shell; single quotes keep a space or a dollar sign in a path
// from being split or expanded.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

class DemoScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(DemoScreens, MatchTheExpectedPicture) {
  const Screen& screen = GetParam();
  fs::path actual = fs::path(TANDRA_DEMO_OUTPUT_DIR) / (std::string(screen.Name) + "-actual.png");
  fs::path expected = fs::path(TANDRA_DEMO_TEST_DIR) / "expected" / (std::string(screen.Name) + ".png");
  // A picture from an earlier run must go first: if the runner ended with status 0 but wrote
  // nothing, the isNull check then fails instead of the old picture being compared.
  fs::remove(actual);

  std::string command = Quote(TANDRA_HEADLESS) + " " + Quote(TANDRA_DEMO_CARTRIDGE) + " --frames " +
                        std::to_string(screen.Frames) + " --break none --input " +
                        Quote((fs::path(TANDRA_DEMO_TEST_DIR) / "demo_input.txt").string()) +
                        " --screenshot " + Quote(actual.string());
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

  const char* rerecord = std::getenv("TANDRA_RERECORD_DEMO");
  // Recording comes after the exit status check, so a failed run overwrites nothing, and it
  // returns before the comparison.
  if (rerecord && std::string(rerecord) == "1") {
    fs::copy_file(actual, expected, fs::copy_options::overwrite_existing);
    std::printf("re-recorded %s: %s\n", expected.c_str(), screen.Shows);
    return;
  }

  QImage got(QString::fromStdString(actual.string()));
  QImage want(QString::fromStdString(expected.string()));
  ASSERT_FALSE(got.isNull()) << actual;
  ASSERT_FALSE(want.isNull()) << expected << " is missing; record it with TANDRA_RERECORD_DEMO=1";
  // The loops take their bounds from want and read got at the same points, so the sizes have to
  // agree first.
  ASSERT_EQ(got.size(), want.size());
  // In one format without alpha, equal colours give equal QRgb values however each PNG stores
  // them.
  got = got.convertToFormat(QImage::Format_RGB32);
  want = want.convertToFormat(QImage::Format_RGB32);

  int differing = 0;
  std::string first;
  for (int y = 0; y < want.height(); ++y) {
    for (int x = 0; x < want.width(); ++x) {
      QRgb g = got.pixel(x, y), w = want.pixel(x, y);
      if (g == w) continue;
      // Rows are scanned from the top, so the place kept is the leftmost difference in the highest
      // row that has one.
      if (differing++ == 0) {
        first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                QColor(g).name().toStdString() + " instead of " + QColor(w).name().toStdString();
      }
    }
  }
  EXPECT_EQ(differing, 0) << "the demo's screen after " << screen.Frames << " frames (" << screen.Shows
                          << ") differs in " << differing << " pixels, " << first << "; see " << actual;
}

INSTANTIATE_TEST_SUITE_P(AfterFrames, DemoScreens, ::testing::ValuesIn(Screens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           // Gives names such as Frames60; GoogleTest needs them distinct, so two
                           // rows may not share a frame count.
                           return "Frames" + std::to_string(info.param.Frames);
                         });

}  // namespace
