#pragma once
// The 33 ms frame timer. Each tick runs one frame and times it; every 60th frame the summed
// time becomes the speed figure. In fast forward each tick runs a set number of frames (2, 4 or
// 8: that many times the normal pace), and the speed caption says so ("4x"); unlimited, the
// frames run back to back, as many as fit in a short slice of each turn of the event loop, so that
// the window still answers between slices, and the caption stays the figure. The frames
// themselves are the same.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace tandra {

class FramePacer final : public QObject {
  Q_OBJECT

 public:
  static constexpr int TicksPerFigure = 60;
  // Fast forward's speeds: frames a tick, or as many as the machine runs.
  static constexpr int Unlimited = 0;
  static constexpr int DefaultFastForwardSpeed = 4;
  static constexpr int FastForwardSpeeds[] = {2, 4, 8, Unlimited};
  // How long frames run back to back in fast forward before the event loop gets a turn.
  static constexpr double FastForwardSliceMs = 16;

  // Runs one frame; false when none could start because a frame is still in progress.
  using FrameRunner = std::function<bool()>;
  // Milliseconds on a monotonic clock, with sub-millisecond resolution.
  using Clock = std::function<double()>;

  explicit FramePacer(QObject* parent = nullptr);

  void SetFrameRunner(FrameRunner runner) { RunFrame = std::move(runner); }
  void SetClock(Clock clock) { Now = std::move(clock); }

  void SetInterval(int milliseconds);
  // The interval between frames outside fast forward.
  int Interval() const { return NormalInterval; }
  // Whether the session wants ticks (its run mode); disabling also ends fast forward.
  void SetEnabled(bool enabled);
  // Whether the timer runs: wanted and not held.
  bool Enabled() const { return Timer.isActive(); }
  // A box or a dialog holds the ticks while it is open, whatever the session wants meanwhile;
  // holds nest, and the last one let go gives the ticks back as the session wants them then.
  void Hold(bool on);
  bool Held() const { return Holds > 0; }

  void SetFastForward(bool on);
  bool FastForward() const { return FastForwarding; }
  // One of FastForwardSpeeds; another value is taken as the default.
  void SetFastForwardSpeed(int speed);
  int FastForwardSpeed() const { return FastSpeed; }

  // One tick, as the timer delivers it outside fast forward: one frame. False when no frame ran.
  bool Tick();
  // What the timer does when it fires: one tick; in fast forward as many as the speed says, or
  // unlimited, ticks for up to a slice.
  void TimerFired();

 signals:
  void SpeedCaptionChanged(const QString& caption);
  void Started();
  void FastForwardChanged(bool on);

 private:
  QTimer Timer;
  QElapsedTimer Elapsed;
  FrameRunner RunFrame;
  Clock Now;
  void Apply();
  // What the speed label shows now: the figure, or in fast forward at a set speed "4x".
  QString Caption() const;

  bool Wanted = false;
  int Holds = 0;
  int NormalInterval = 0;
  bool FastForwarding = false;
  int FastSpeed = DefaultFastForwardSpeed;
  QString Figure;  // the last speed figure
  double Accumulator = 0;  // ms spent running frames since the last figure
  int32_t Counter = 0;     // ticks since the last figure
};

}  // namespace tandra
