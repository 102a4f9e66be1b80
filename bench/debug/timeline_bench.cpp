// What the session timeline costs and gives, on the demo and every cartridge of the shared
// folder, each played with keys held the way a player might (Start now and then, A tapped, the
// directions in turn), as the headless runner plays: the plain frame loop, the picture drawn.
//
//  BM_Recording/NAME   frames run plainly and recorded, 300 at a time in turn (the order
//                      alternating), 36000 each: frames a second both ways (thread time) and
//                      the cost of recording in percent of the plain frame time (the median
//                      over the chunks).
//  BM_HourOfPlay/NAME  an hour of play, 108000 frame calls, recorded: the timeline's memory, the
//                      time (thread time, in ms) to go to points of the last minute and of the
//                      whole hour not visited before (the count of the call learned on the
//                      way), and a backward search over the last minute that looks at a
//                      breakpoint set and a watched byte at every instruction.
//  BM_LastWrite/NAME   a minute of play, 1800 frame calls, recorded, then Last Write asked from
//                      the end (thread time, in ms) for a byte of work RAM the game keeps
//                      writing, for the top of high RAM and for a byte of the cartridge space
//                      no game writes, which searches the whole minute; how far back each write
//                      was, in frame calls (-1: none in the minute); and the same whole
//                      search with a predicate that picks nothing, the part Last Write adds
//                      nothing to.
//
//   tandra_timeline_bench [benchmark options] [CARTRIDGE | FOLDER]...
//
// With no cartridge named it runs the demo and every *.gb of the shared cartridge folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bitset>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "debug/last_write.h"
#include "debug/timeline.h"
#include "files/cartridge_file.h"
#include "video/renderer.h"

namespace tandra {
namespace {

namespace fs = std::filesystem;

constexpr int64_t FramesAnHour = 108000;
constexpr int64_t FramesAMinute = 1800;

// Start for a few frames every twenty seconds, A tapped, B now and then, the directions in turn.
void HoldKeys(Machine& m, int64_t frame) {
  const int64_t t = frame % 600;
  m.JoyButtons = (t < 6 ? JoyStart : 0) | (frame % 40 < 4 ? JoyA : 0) | (frame % 130 < 3 ? JoyB : 0);
  static constexpr int32_t Directions[] = {JoyRight, JoyDown, JoyLeft, JoyUp, 0, JoyRight | JoyUp};
  m.JoyDirections = Directions[(frame / 90) % 6];
}

// The time this thread has run: what others run on the shared cores meanwhile is not counted.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Player {
  std::unique_ptr<Machine> M = std::make_unique<Machine>();
  std::unique_ptr<FrameBuffer> Screen = std::make_unique<FrameBuffer>();
  int64_t Frame = 0;

  bool Load(const std::string& path) {
    if (!files::LoadCartridgeFile(*M, path).Ok()) return false;
    M->BreakAddress = -1;  // the headless runner's, without --break
    return true;
  }
  // Plays frames and returns the thread time they took.
  template <class RunFrame>
  double Play(int64_t frames, RunFrame&& run) {
    const double start = ThreadSeconds();
    for (int64_t i = 0; i < frames; ++i) {
      HoldKeys(*M, Frame++);
      if (run(*M).LcdOn) DrawScreen(*M, *Screen);
    }
    return ThreadSeconds() - start;
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The same frames plainly and recorded, a chunk of each in turn, the order alternating; the
// cost is the median over the chunks of the recorded time against the plain, so that a chunk
// slowed by a neighbour on the shared cores does not decide it.
void Recording(benchmark::State& state, const std::string& path) {
  constexpr int64_t Chunk = 300;
  Player plain, recorded;
  if (!plain.Load(path) || !recorded.Load(path)) {
    state.SkipWithError("the cartridge cannot be loaded");
    return;
  }
  debug::Timeline timeline;
  timeline.Start(*recorded.M);
  double plainSeconds = 0, recordedSeconds = 0;
  std::vector<double> ratios;
  bool plainFirst = true;
  for (auto _ : state) {
    double plainChunk = 0, recordedChunk = 0;
    const auto runPlain = [&] { plainChunk = plain.Play(Chunk, [](Machine& m) { return RunCpu(m, false); }); };
    const auto runRecorded = [&] {
      recordedChunk = recorded.Play(Chunk, [&](Machine& m) { return timeline.Run(m, false); });
    };
    if (plainFirst) {
      runPlain();
      runRecorded();
    } else {
      runRecorded();
      runPlain();
    }
    plainFirst = !plainFirst;
    plainSeconds += plainChunk;
    recordedSeconds += recordedChunk;
    ratios.push_back(recordedChunk / plainChunk);
  }
  if (!(*plain.M == *recorded.M)) state.SkipWithError("recording changed what the frames did");
  const double frames = static_cast<double>(plain.Frame);
  state.counters["plain_fps"] = frames / plainSeconds;
  state.counters["recorded_fps"] = frames / recordedSeconds;
  state.counters["cost_pct"] = (Median(ratios) - 1) * 100;
  state.counters["MiB"] = static_cast<double>(timeline.MemoryBytes()) / (1 << 20);
}

// Loads the cartridge and plays the frames recorded on the timeline from its start: the thread
// time they took, none when the cartridge cannot be loaded.
std::optional<double> PlayRecorded(Player& player, debug::Timeline& timeline, const std::string& path, int64_t frames) {
  if (!player.Load(path)) return std::nullopt;
  timeline.Start(*player.M);
  return player.Play(frames, [&](Machine& machine) { return timeline.Run(machine, false); });
}

// Goes to a point not visited before: a call of the range, an instruction in it.
double GoToAnyPoint(debug::Timeline& timeline, Machine& m, uint64_t firstCall, uint64_t endCall, std::mt19937& random) {
  const uint64_t call = firstCall + random() % (endCall - firstCall);
  const double start = ThreadSeconds();
  const int32_t count = timeline.InstructionsOf(m, call);
  const int32_t at = count > 0 ? static_cast<int32_t>(random() % static_cast<uint32_t>(count)) : 0;
  if (!timeline.GoTo(m, {call, at})) return -1;
  return (ThreadSeconds() - start) * 1000;
}

void HourOfPlay(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Player player;
    debug::Timeline timeline;
    const std::optional<double> played = PlayRecorded(player, timeline, path, FramesAnHour);
    if (!played) {
      state.SkipWithError("the cartridge cannot be loaded");
      return;
    }
    const double seconds = *played;
    Machine& m = *player.M;
    // Times below are this thread's, in milliseconds.
    state.counters["recorded_fps"] = static_cast<double>(FramesAnHour) / seconds;
    state.counters["MiB"] = static_cast<double>(timeline.MemoryBytes()) / (1 << 20);
    state.counters["keyframes"] = static_cast<double>(timeline.KeyframesKept());

    std::mt19937 random(1);
    const uint64_t calls = timeline.Calls().size();
    const uint64_t lastMinute = calls - FramesAMinute;
    for (const auto& [name, first] : {std::pair<const char*, uint64_t>{"minute", lastMinute}, {"hour", 0}}) {
      constexpr int Samples = 40;
      double most = 0, sum = 0;
      for (int i = 0; i < Samples; ++i) {
        const double ms = GoToAnyPoint(timeline, m, first, calls, random);
        if (ms < 0) state.SkipWithError("a point could not be gone to");
        most = std::max(most, ms);
        sum += ms;
      }
      state.counters[std::string(name) + "_max_ms"] = most;
      state.counters[std::string(name) + "_mean_ms"] = sum / Samples;
    }

    // A minute of play searched back: a breakpoint list and a watched byte looked at before every
    // instruction, none of them ever firing, until the search is older than the minute.
    if (!timeline.GoTo(m, timeline.End())) state.SkipWithError("the end could not be gone back to");
    std::bitset<0x10000> breakpoints;
    breakpoints[0x7FFF] = true;
    uint64_t looked = 0;
    std::optional<int32_t> watched;
    const double start = ThreadSeconds();
    const bool found = timeline.SearchBack(m, [&](const debug::SearchView& view) {
      ++looked;
      const int32_t now = ReadMem(view.State, 0xDFFF);
      const bool fires = breakpoints[view.State.PC] || (view.Follows && watched && *watched != now && now == 0x5A);
      watched = now;
      return fires || view.At.Call < lastMinute;
    });
    state.counters["search_minute_ms"] = (ThreadSeconds() - start) * 1000;
    state.counters["search_points"] = static_cast<double>(looked);
    if (!found) state.SkipWithError("the search found nothing");
  }
}

void LastWriteOverAMinute(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Player player;
    debug::Timeline timeline;
    if (!PlayRecorded(player, timeline, path, FramesAMinute)) {
      state.SkipWithError("the cartridge cannot be loaded");
      return;
    }
    Machine& m = *player.M;
    const uint64_t end = timeline.Calls().size();
    for (const auto& [name, address] : {std::pair<const char*, int32_t>{"ram_C000", 0xC000}, {"high_FFFE", 0xFFFE},
                                        {"rom_7FFF", 0x7FFF}}) {
      if (!timeline.GoTo(m, timeline.End())) state.SkipWithError("the end could not be gone back to");
      const double start = ThreadSeconds();
      const std::optional<debug::LastWrite> found = debug::GoToLastWrite(timeline, m, address);
      state.counters[std::string(name) + "_ms"] = (ThreadSeconds() - start) * 1000;
      state.counters[std::string(name) + "_frames_back"] =
          found ? static_cast<double>(end - found->At.Call) : -1.0;
    }
    // What running the minute again costs the search by itself, with a predicate that picks nothing.
    if (!timeline.GoTo(m, timeline.End())) state.SkipWithError("the end could not be gone back to");
    const double start = ThreadSeconds();
    (void)timeline.SearchBack(m, [](const debug::SearchView&) { return false; });
    state.counters["bare_search_ms"] = (ThreadSeconds() - start) * 1000;
  }
}

std::vector<std::string> Cartridges(std::vector<std::string> named) {
  if (named.empty()) named = {TANDRA_DEMO_CARTRIDGE, TANDRA_SHARED_ROMS};
  std::vector<std::string> found;
  for (const std::string& name : named) {
    if (!fs::is_directory(name)) {
      if (fs::exists(name)) found.push_back(name);
      continue;
    }
    std::vector<std::string> folder;
    for (const auto& entry : fs::directory_iterator(name)) {
      if (entry.path().extension() == ".gb") folder.push_back(entry.path().string());
    }
    std::sort(folder.begin(), folder.end());
    found.insert(found.end(), folder.begin(), folder.end());
  }
  return found;
}

}  // namespace
}  // namespace tandra

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const std::string& path : tandra::Cartridges(std::vector<std::string>(argv + 1, argv + argc))) {
    const std::string name = std::filesystem::path(path).stem().string();
    benchmark::RegisterBenchmark(("BM_Recording/" + name).c_str(),
                                 [path](benchmark::State& state) { tandra::Recording(state, path); })
        ->Iterations(120)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_HourOfPlay/" + name).c_str(),
                                 [path](benchmark::State& state) { tandra::HourOfPlay(state, path); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(("BM_LastWrite/" + name).c_str(),
                                 [path](benchmark::State& state) { tandra::LastWriteOverAMinute(state, path); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
