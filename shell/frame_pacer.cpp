#include "shell/frame_pacer.h"

#include "shell/speed_caption.h"

namespace tandra {

FramePacer::FramePacer(QObject* parent) : QObject(parent) {
  // A coarse timer may stretch 33 ms by a few milliseconds each time; the game's pace would drift.
  Timer.setTimerType(Qt::PreciseTimer);
  Elapsed.start();
  Now = [this] { return static_cast<double>(Elapsed.nsecsElapsed()) / 1e6; };
  connect(&Timer, &QTimer::timeout, this, &FramePacer::Tick);
}

void FramePacer::SetEnabled(bool enabled) {
  if (enabled == Timer.isActive()) return;
  if (enabled) {
    Timer.start();
    emit Started();
  } else {
    Timer.stop();
  }
}

void FramePacer::Tick() {
  const double t1 = Now();
  // A tick that arrives while a frame is held up (its break report open) is not a frame.
  if (!RunFrame || !RunFrame()) return;
  const double t2 = Now();
  Accumulator = t2 + Accumulator - t1;
  Counter = Counter + 1;
  if (Counter == TicksPerFigure) {
    if (std::optional<QString> caption = SpeedCaptionFor(Accumulator)) {
      emit SpeedCaptionChanged(*caption);
    }
    Counter = 0;
    Accumulator = 0;
  }
}

}  // namespace tandra
