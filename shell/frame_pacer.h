#pragma once
// The 33 ms frame timer. Each tick runs one frame and times it; every 60th tick the
// summed time becomes the speed figure.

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

  // Runs one frame; false when none could start because a frame is still in progress.
  using FrameRunner = std::function<bool()>;
  // Milliseconds on a monotonic clock, with sub-millisecond resolution.
  using Clock = std::function<double()>;

  explicit FramePacer(QObject* parent = nullptr);

  void SetFrameRunner(FrameRunner runner) { RunFrame = std::move(runner); }
  void SetClock(Clock clock) { Now = std::move(clock); }

  void SetInterval(int milliseconds) { Timer.setInterval(milliseconds); }
  int Interval() const { return Timer.interval(); }
  void SetEnabled(bool enabled);
  bool Enabled() const { return Timer.isActive(); }

  // One tick, as the timer delivers it.
  void Tick();

 signals:
  void SpeedCaptionChanged(const QString& caption);
  void Started();

 private:
  QTimer Timer;
  QElapsedTimer Elapsed;
  FrameRunner RunFrame;
  Clock Now;
  double Accumulator = 0;  // ms spent running frames since the last figure
  int32_t Counter = 0;     // ticks since the last figure
};

}  // namespace tandra
