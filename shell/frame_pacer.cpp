#include "shell/frame_pacer.h"

#include <algorithm>
#include <iterator>

#include "shell/speed_caption.h"

namespace tandra {

FramePacer::FramePacer(QObject* parent) : QObject(parent), Figure(FirstSpeedCaption()) {
  // A coarse timer may stretch 33 ms by a few milliseconds each time; the game's pace would drift.
  Timer.setTimerType(Qt::PreciseTimer);
  Elapsed.start();
  Now = [this] { return static_cast<double>(Elapsed.nsecsElapsed()) / 1e6; };
  connect(&Timer, &QTimer::timeout, this, &FramePacer::TimerFired);
}

void FramePacer::SetInterval(int milliseconds) {
  NormalInterval = milliseconds;
  if (!FastForwarding || FastSpeed != Unlimited) Timer.setInterval(milliseconds);
}

// Unlimited, the timer fires at every turn of the event loop that has nothing else to do; at a
// set speed it keeps its interval and runs more frames a tick.
void FramePacer::SetFastForward(bool on) {
  if (on == FastForwarding) return;
  FastForwarding = on;
  Timer.setInterval(on && FastSpeed == Unlimited ? 0 : NormalInterval);
  emit FastForwardChanged(on);
  if (FastSpeed != Unlimited) emit SpeedCaptionChanged(Caption());
}

void FramePacer::SetFastForwardSpeed(int speed) {
  const bool known =
      std::find(std::begin(FastForwardSpeeds), std::end(FastForwardSpeeds), speed) != std::end(FastForwardSpeeds);
  if (!known) speed = DefaultFastForwardSpeed;
  if (speed == FastSpeed) return;
  FastSpeed = speed;
  // Changed while fast forward lasts, it goes on at the new speed.
  if (!FastForwarding) return;
  Timer.setInterval(FastSpeed == Unlimited ? 0 : NormalInterval);
  emit SpeedCaptionChanged(Caption());
}

QString FramePacer::Caption() const {
  if (FastForwarding && FastSpeed != Unlimited) return QStringLiteral("%1x").arg(FastSpeed);
  return Figure;
}

void FramePacer::SetEnabled(bool enabled) {
  if (!enabled) SetFastForward(false);
  Wanted = enabled;
  Apply();
}

void FramePacer::Hold(bool on) {
  Holds += on ? 1 : -1;
  if (Holds < 0) Holds = 0;
  Apply();
}

void FramePacer::Apply() {
  const bool active = Wanted && Holds == 0;
  if (active == Timer.isActive()) return;
  if (active) {
    Timer.start();
    emit Started();
  } else {
    Timer.stop();
  }
}

// The slice ends early when a frame stops the timer (a breakpoint) or ends fast forward.
void FramePacer::TimerFired() {
  if (!FastForwarding) {
    Tick();
    return;
  }
  if (FastSpeed != Unlimited) {
    for (int frame = 0; frame < FastSpeed; ++frame) {
      if (!Tick() || !FastForwarding || !Timer.isActive()) return;
    }
    return;
  }
  const double start = Now();
  while (Tick() && FastForwarding && Timer.isActive() && Now() - start < FastForwardSliceMs) {
  }
}

bool FramePacer::Tick() {
  const double t1 = Now();
  // A tick that arrives while a frame is held up (its break report open) is not a frame.
  if (!RunFrame || !RunFrame()) return false;
  const double t2 = Now();
  Accumulator = t2 + Accumulator - t1;
  Counter = Counter + 1;
  if (Counter == TicksPerFigure) {
    if (std::optional<QString> caption = SpeedCaptionFor(Accumulator)) {
      Figure = *caption;
      if (Caption() == Figure) emit SpeedCaptionChanged(Figure);
    }
    Counter = 0;
    Accumulator = 0;
  }
  return true;
}

}  // namespace tandra
