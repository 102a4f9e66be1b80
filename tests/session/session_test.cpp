// The session's rules, without a window: every command in every run mode, the recording kept or
// dropped as the README promises, and the debugger session kept where the cartridge's folder
// cannot be written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <unistd.h>
#include <string>
#include <vector>

#include "core/machine.h"
#include "session/session.h"

namespace tandra::session {
namespace {

namespace fs = std::filesystem;

// The LCD on; once a frame, at LY 144, reads the buttons and adds them to C001, and counts the
// frames at C000.
std::vector<uint8_t> FrameCounter() {
  std::vector<uint8_t> image(0x8000, 0);
  const uint8_t code[] = {
      0x3E, 0x91, 0xE0, 0x40,                    // 0100 LD A,0x91; LDH (LCDC),A
      0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA,        // 0104 LDH A,(LY); CP 0x90; JR NZ,0104
      0x3E, 0x10, 0xE0, 0x00,                    // 010A LD A,0x10; LDH (P1),A
      0xF0, 0x00, 0x47,                          // 010E LDH A,(P1); LD B,A
      0x21, 0x00, 0xC0, 0x34,                    // 0111 LD HL,0xC000; INC (HL)
      0xFA, 0x01, 0xC0, 0x80, 0xEA, 0x01, 0xC0,  // 0115 LD A,(0xC001); ADD A,B; LD (0xC001),A
      0xF0, 0x44, 0xFE, 0x90, 0x28, 0xFA,        // 011C LDH A,(LY); CP 0x90; JR Z,011C
      0x18, 0xE0,                                // 0122 JR 0104
  };
  std::copy(std::begin(code), std::end(code), image.begin() + 0x100);
  image[0x134] = 'C';  // a title, for the name plate
  return image;
}

// Keeps what the session tells, and runs the work its reader threads post when the test asks.
class Recorder final : public SessionEvents {
 public:
  void TicksWanted(bool on) override { Ticks = on; }
  void Post(std::function<void()> work) override {
    const std::lock_guard lock(PostedLock);
    Posted.push_back(std::move(work));
  }
  void Told(const std::string& words) override { Words.push_back(words); }
  bool ReplayProgress(uint64_t done, uint64_t total) override {
    Progress.push_back({done, total});
    return !WhileOpening || WhileOpening();
  }
  void BreakReport(int32_t) override {
    ++BreakReports;
    if (DuringBreakReport) DuringBreakReport();
  }

  // Runs the posted work until the session has its labels and debugger session.
  void Settle(const Session& session) {
    while (session.ReadingLabels()) {
      std::vector<std::function<void()>> work;
      {
        const std::lock_guard lock(PostedLock);
        work.swap(Posted);
      }
      for (auto& w : work) w();
    }
  }

  bool Ticks = false;
  std::vector<std::string> Words;
  int BreakReports = 0;
  std::function<void()> DuringBreakReport;
  std::vector<std::pair<uint64_t, uint64_t>> Progress;
  std::function<bool()> WhileOpening;

 private:
  std::mutex PostedLock;
  std::vector<std::function<void()>> Posted;
};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("tandra-session-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "games");
    cartridge = (folder / "games" / "count.gb").string();
    const std::vector<uint8_t> image = FrameCounter();
    std::ofstream(cartridge, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
  }
  void TearDown() override { fs::remove_all(folder); }

  SessionOptions Options() {
    SessionOptions options;
    options.DataFolder = (folder / "data").string();
    // One frame call or one keyframe stretch a tick, whatever the machine's speed, and a keyframe
    // every 30 frame calls: a search of 120 frames takes four ticks.
    options.SliceTime = std::chrono::nanoseconds(0);
    options.Limits.KeyframeWork = 0;
    return options;
  }

  void Load(Session& session) {
    ASSERT_TRUE(session.LoadCartridge(cartridge).Ok());
    events.Settle(session);
    session.CreateFrameBuffer();
    session.SetPowerOn(true);
  }

  Recorder events;
  fs::path folder;
  std::string cartridge;
};

constexpr JoypadBit ButtonA{false, JoyA};

// The recording both kinds of test start from: the debugger open, 120 frames with A held for
// frames 80 to 85, and the game running at the newest point.
void RecordWithAHeld(Session& session) {
  session.SetDebuggerOpen(true);
  session.Run();
  for (int frame = 0; frame < 120; ++frame) {
    if (frame == 80) session.Press(ButtonA);
    if (frame == 86) session.Release(ButtonA);
    ASSERT_TRUE(session.RunFrame());
  }
}

enum class Command {
  Run, Halt, Pause, Tick, Step, StepOver, StepOut, RunTo, StepBack, FrameBack, FrameForward,
  ReverseContinue, LastWrite, RewindOn, RewindOff, Reset, SaveState, LoadState, OpenReplay, PowerOff,
  Edit, LoadCartridge, CloseDebugger,
};

// Every command in every mode: the mode it leaves, and whether the recording made before it is
// still whole after the game runs on 40 ticks (Run, then the ticks). The recording holds A from
// frame 80 to 85, which the player no longer holds. Modes, in the order of the strings: Paused at
// the end, Running, FollowingPlayer 70 frames back (at frame 50: following the player's keys
// leaves the recording at frame 80), RunningCommand (a run to an address never reached),
// SearchingBack (a reverse continue with nothing to find, a stretch a tick), Rewinding 70 frames
// back.
TEST_F(SessionTest, EveryCommandInEveryRunMode) {
  struct Row {
    Command command;
    const char* name;
    const char* after;  // P R F C S W for each starting mode
    const char* kept;   // + kept, - dropped
  } table[] = {
      {Command::Run, "run", "RRFCSW", "++-+++"},
      {Command::Halt, "halt", "PPPPPP", "++++++"},
      {Command::Pause, "pause", "PPPPPP", "++++++"},
      {Command::Tick, "tick", "PRFCSW", "++-+++"},
      {Command::Step, "step", "PPPPPP", "++++++"},
      {Command::StepOver, "step over", "PPPPPP", "++++++"},
      {Command::StepOut, "step out", "CCCCCC", "++++++"},
      {Command::RunTo, "run to", "CCCCCC", "++++++"},
      {Command::StepBack, "step back", "PPPPPP", "++++++"},
      {Command::FrameBack, "frame back", "PPPPPP", "++++++"},
      {Command::FrameForward, "frame forward", "PPPPPP", "++++++"},
      {Command::ReverseContinue, "reverse continue", "SSSSSS", "++++++"},
      {Command::LastWrite, "last write", "PPPPPP", "++++++"},
      {Command::RewindOn, "rewind", "WWWWWW", "++++++"},
      {Command::RewindOff, "rewind released", "PRFCSF", "++-++-"},
      {Command::Reset, "reset", "PRRRPW", "++-++-"},
      {Command::SaveState, "save state", "PRFCSW", "++-+++"},
      {Command::LoadState, "load state", "PRRPPW", "++-++-"},
      {Command::OpenReplay, "open replay", "PPPPPP", "++++++"},
      {Command::PowerOff, "power off", "PRFPPW", "++-+++"},
      {Command::Edit, "edit", "PRRCPW", "++-++-"},
      {Command::LoadCartridge, "load", "PPPPPP", "------"},
      {Command::CloseDebugger, "close debugger", "PRFRPW", "++-+++"},
  };
  const RunMode modes[] = {RunMode::Paused,         RunMode::Running,       RunMode::FollowingPlayer,
                           RunMode::RunningCommand, RunMode::SearchingBack, RunMode::Rewinding};
  const auto letter = [](RunMode mode) {
    switch (mode) {
      case RunMode::Paused: return 'P';
      case RunMode::Running: return 'R';
      case RunMode::FollowingPlayer: return 'F';
      case RunMode::RunningCommand: return 'C';
      case RunMode::SearchingBack: return 'S';
      case RunMode::Rewinding: return 'W';
      case RunMode::ReportingBreak: return 'B';
    }
    return '?';
  };
  const std::string state = (folder / "end.state").string();
  const std::string replay = (folder / "all.tandra-replay").string();

  for (const Row& row : table) {
    for (size_t from = 0; from < std::size(modes); ++from) {
      SCOPED_TRACE(std::string(row.name) + " from " + RunModeName(modes[from]));
      Session session(events, Options());
      Load(session);
      RecordWithAHeld(session);
      ASSERT_TRUE(session.SaveState(state).Ok());
      ASSERT_TRUE(session.SaveReplay(replay).Ok());
      switch (modes[from]) {
        case RunMode::Paused: session.Pause(); break;
        case RunMode::Running: break;
        case RunMode::FollowingPlayer:
        case RunMode::Rewinding:
          session.SetRewinding(true);
          for (int i = 0; i < 70; ++i) session.RunFrame();
          if (modes[from] == RunMode::FollowingPlayer) session.SetRewinding(false);
          break;
        case RunMode::RunningCommand: session.RunTo(0x3000); break;
        case RunMode::SearchingBack: session.ReverseContinue(); break;
        default: break;
      }
      ASSERT_EQ(session.Mode(), modes[from]);
      // An opened replay's recording is the replay's own: its 120 calls.
      const size_t recorded = row.command == Command::OpenReplay ? 120 : session.Debugger().Recorded.Calls().size();

      switch (row.command) {
        case Command::Run: session.Run(); break;
        case Command::Halt: session.Halt(); break;
        case Command::Pause: session.Pause(); break;
        case Command::Tick: session.RunFrame(); break;
        case Command::Step: session.Step(); break;
        case Command::StepOver: session.StepOver(); break;
        case Command::StepOut: session.StepOut(); break;
        case Command::RunTo: session.RunTo(0x3000); break;
        case Command::StepBack: static_cast<void>(session.StepBack()); break;
        case Command::FrameBack: static_cast<void>(session.FrameBack()); break;
        case Command::FrameForward: static_cast<void>(session.FrameForward()); break;
        case Command::ReverseContinue: session.ReverseContinue(); break;
        case Command::LastWrite: session.LastWrite(0xC000); break;
        case Command::RewindOn: session.SetRewinding(true); break;
        case Command::RewindOff: session.SetRewinding(false); break;
        case Command::Reset: session.Reset(); break;
        case Command::SaveState: ASSERT_TRUE(session.SaveState((folder / "other.state").string()).Ok()); break;
        case Command::LoadState: ASSERT_TRUE(session.LoadState(state).Ok()); break;
        case Command::OpenReplay: ASSERT_TRUE(session.OpenReplay(replay).Ok()); break;
        case Command::PowerOff: session.SetPowerOn(false); break;
        case Command::Edit: ASSERT_TRUE(session.EditMemory(0xC100, 0x55).Ok()); break;
        case Command::LoadCartridge:
          ASSERT_TRUE(session.LoadCartridge(cartridge).Ok());
          events.Settle(session);
          break;
        case Command::CloseDebugger: session.SetDebuggerOpen(false); break;
      }
      EXPECT_EQ(letter(session.Mode()), row.after[from]);
      EXPECT_EQ(events.Ticks, session.Ticking());

      session.Run();
      for (int i = 0; i < 40; ++i) session.RunFrame();
      const bool kept = session.Debugger().Recorded.Calls().size() >= recorded;
      EXPECT_EQ(kept ? '+' : '-', row.kept[from]);
    }
  }
}

// While the break report is open nothing runs: a tick is refused and the commands do nothing;
// once it closes the game stands paused at the breakpoint.
TEST_F(SessionTest, NothingRunsWhileTheBreakReportIsOpen) {
  Session session(events, Options());
  Load(session);
  ASSERT_TRUE(session.SetBreakAddress("0x0111"));
  session.Run();
  const Machine* during = nullptr;
  Machine seen;
  events.DuringBreakReport = [&] {
    EXPECT_EQ(session.Mode(), RunMode::ReportingBreak);
    EXPECT_FALSE(session.RunFrame());
    session.Step();
    session.StepOver();
    session.Reset();
    session.SetRewinding(true);
    seen = session.State();
    during = &seen;
  };
  ASSERT_TRUE(session.RunFrame());
  ASSERT_EQ(events.BreakReports, 1);
  ASSERT_TRUE(during);
  EXPECT_TRUE(seen == session.State());
  EXPECT_EQ(session.State().PC, 0x0111);
  EXPECT_EQ(session.Mode(), RunMode::Paused);
  EXPECT_FALSE(events.Ticks);
}

// After a rewind, a search back or an opened replay ends the following of the player's keys:
// running on plays the recording as it was made, whatever the player holds.
TEST_F(SessionTest, ASearchOrAReplayAfterARewindKeepsTheRecording) {
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "open replay" : "reverse continue");
    Session session(events, Options());
    Load(session);
    RecordWithAHeld(session);
    const std::string path = (folder / "run.tandra-replay").string();
    ASSERT_TRUE(session.SaveReplay(path).Ok());
    session.SetRewinding(true);
    for (int i = 0; i < 70; ++i) session.RunFrame();
    session.SetRewinding(false);
    if (replay) {
      ASSERT_TRUE(session.OpenReplay(path).Ok());
    } else {
      session.ReverseContinue();
      while (session.SearchingBack()) session.RunFrame();
    }
    session.Run();
    for (int i = 0; i < 40; ++i) session.RunFrame();
    EXPECT_EQ(session.Debugger().Recorded.Calls().size(), 120u);
    EXPECT_FALSE(session.Debugger().Recorded.AtEnd());
  }
}

// A long replay tells how far it got as it opens, nothing else runs meanwhile, and a cancel
// leaves the session as it was.
TEST_F(SessionTest, ALongReplayOpensWithProgressAndCanBeCancelled) {
  SessionOptions options = Options();
  options.ProgressInterval = std::chrono::nanoseconds(0);
  Session session(events, options);
  Load(session);
  session.Run();
  for (int frame = 0; frame < 10000; ++frame) session.RunFrame();
  const std::string path = (folder / "long.tandra-replay").string();
  ASSERT_TRUE(session.SaveReplay(path).Ok());
  for (int frame = 0; frame < 5; ++frame) session.RunFrame();
  const Machine before = session.State();
  const size_t calls = session.Debugger().Recorded.Calls().size();

  events.WhileOpening = [&] {
    EXPECT_EQ(session.Mode(), RunMode::OpeningReplay);
    EXPECT_FALSE(session.RunFrame());
    EXPECT_FALSE(events.Ticks);
    return events.Progress.size() < 2;
  };
  const Result<void> cancelled = session.OpenReplay(path);
  ASSERT_FALSE(cancelled.Ok());
  EXPECT_TRUE(session.OpeningCancelled());
  ASSERT_EQ(events.Progress.size(), 2u);
  EXPECT_EQ(events.Progress[0], std::make_pair(uint64_t{4096}, uint64_t{10000}));
  EXPECT_EQ(events.Progress[1].first, 8192u);
  EXPECT_TRUE(session.State() == before);
  EXPECT_EQ(session.Debugger().Recorded.Calls().size(), calls);
  EXPECT_EQ(session.Mode(), RunMode::Running);
  EXPECT_TRUE(events.Ticks);

  events.WhileOpening = nullptr;
  ASSERT_TRUE(session.OpenReplay(path).Ok());
  EXPECT_FALSE(session.OpeningCancelled());
  EXPECT_EQ(session.Debugger().Recorded.Calls().size(), 10000u);
  EXPECT_EQ(session.Mode(), RunMode::Paused);
}

// The debugger opened on a paused game says where it stands, a replay opened with the window
// closed included; on a running game it says nothing until its next frame says "Running".
TEST_F(SessionTest, TheDebuggerOpenedOnAPausedGameSaysWhereItStands) {
  Session session(events, Options());
  Load(session);
  session.SetDebuggerOpen(true);
  ASSERT_FALSE(events.Words.empty());
  EXPECT_EQ(events.Words.back(), "Paused at 0100");
  session.SetDebuggerOpen(false);

  session.Run();
  for (int frame = 0; frame < 10; ++frame) session.RunFrame();
  const std::string replay = (folder / "ten.tandra-replay").string();
  ASSERT_TRUE(session.SaveReplay(replay).Ok());
  events.Words.clear();
  session.SetDebuggerOpen(true);
  EXPECT_TRUE(events.Words.empty());
  session.RunFrame();
  ASSERT_EQ(events.Words.size(), 1u);
  EXPECT_EQ(events.Words.back(), "Running");
  session.SetDebuggerOpen(false);

  ASSERT_TRUE(session.OpenReplay(replay).Ok());
  ASSERT_EQ(session.Mode(), RunMode::Paused);
  events.Words.clear();
  session.SetDebuggerOpen(true);
  ASSERT_EQ(events.Words.size(), 1u);
  EXPECT_EQ(events.Words.back(), "Paused at 0100");
}

// At the newest point, Step Forward and Frame Forward go on with the live game: an instruction or
// a frame call, recorded, so that Step Back and Frame Back come back over them. Behind it they
// follow the recording; with the power off they do nothing.
TEST_F(SessionTest, ForwardAtTheNewestPointAdvancesTheLiveGame) {
  Session session(events, Options());
  Load(session);
  session.SetDebuggerOpen(true);
  session.Run();
  for (int frame = 0; frame < 3; ++frame) session.RunFrame();
  session.Pause();
  const Machine& m = session.State();
  const debug::Timeline& recorded = session.Debugger().Recorded;
  const size_t calls = recorded.Calls().size();
  const int frames = m.Ram[0xC000 - 0x8000];

  ASSERT_TRUE(session.FrameForward());
  EXPECT_EQ(session.Mode(), RunMode::Paused);
  EXPECT_EQ(recorded.Calls().size(), calls + 1);
  EXPECT_EQ(m.Ram[0xC000 - 0x8000], frames + 1);
  EXPECT_TRUE(recorded.AtEnd());
  EXPECT_EQ(events.Words.back().rfind("Frame forward to ", 0), 0u) << events.Words.back();

  const int32_t pc = m.PC;
  ASSERT_TRUE(session.StepForward());
  EXPECT_EQ(recorded.Calls().size(), calls + 2);
  EXPECT_NE(m.PC, pc);
  EXPECT_TRUE(recorded.AtEnd());
  const Machine newest = m;

  ASSERT_TRUE(session.StepBack());
  EXPECT_EQ(m.PC, pc);
  ASSERT_TRUE(session.StepForward());  // through the recording
  EXPECT_TRUE(m == newest);
  EXPECT_EQ(recorded.Calls().size(), calls + 2);

  session.SetPowerOn(false);
  EXPECT_FALSE(session.FrameForward());
  EXPECT_FALSE(session.StepForward());
  EXPECT_TRUE(m == newest);
}

// The cartridge's folder cannot be written (an installed demo's): its stops go to the data
// folder, by its SHA-1, and come back from there at the next load; when that cannot be written
// either, saving says why instead of losing them without a word.
TEST_F(SessionTest, AReadOnlyCartridgeFolderKeepsItsStopsInTheDataFolder) {
  SessionOptions options = Options();
  options.FolderWritable = [&](const std::string& path) { return fs::path(path) != folder / "games"; };
  {
    Session session(events, options);
    Load(session);
    debug::Stop stop;
    stop.First = stop.Last = 0x0111;
    stop.Settings.Place = "$0111";
    debug::AddStop(session.Debugger().Stops, stop);
    ASSERT_TRUE(session.SaveDebugSession().Ok());
  }
  EXPECT_FALSE(fs::exists(folder / "games" / "count.tandra-debug"));
  ASSERT_EQ(std::distance(fs::directory_iterator(folder / "data"), fs::directory_iterator()), 1);
  {
    Session session(events, options);
    Load(session);
    ASSERT_EQ(session.Debugger().Stops.List.size(), 1u);
    EXPECT_EQ(session.Debugger().Stops.List[0].First, 0x0111);
  }
  // The data folder's place is taken by a file: nothing can be written there.
  fs::remove_all(folder / "data");
  std::ofstream(folder / "data") << "in the way";
  Session session(events, options);
  Load(session);
  debug::Stop stop;
  stop.First = stop.Last = 0x0104;
  stop.Settings.Place = "$0104";
  debug::AddStop(session.Debugger().Stops, stop);
  const Result<void> saved = session.SaveDebugSession();
  ASSERT_FALSE(saved.Ok());
  EXPECT_NE(saved.Failure().Message.find("session file"), std::string::npos) << saved.Failure().Message;
}

}  // namespace
}  // namespace tandra::session
