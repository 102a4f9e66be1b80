#pragma once
// The settings that last from one session to the next: the last folder whose list was shown, the
// window's position, the zoom, the joypad's key map, the gamepad's A/B choice, the recent
// cartridges and the speed of fast forward. Each value is read on its own and checked; one that
// is missing, of another type or out of range reads as its default, so that a damaged or foreign
// file never stops the start.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "shell/joypad_keys.h"

class QSettings;

namespace tandra {

class Settings final {
 public:
  static constexpr int SmallestZoom = 1;
  static constexpr int LargestZoom = 4;
  static constexpr int RecentCount = 8;

  // The user's settings, in the platform's normal place for them.
  static std::unique_ptr<Settings> ForUser();
  // The settings of an INI file at path, which tests use instead of the user's.
  explicit Settings(const QString& path);
  explicit Settings(std::unique_ptr<QSettings> store);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The absolute path of an existing folder, or empty when none is remembered.
  QString LastFolder() const;
  void SetLastFolder(const QString& folder);

  // The top-left corner the window had; none when not remembered.
  std::optional<QPoint> WindowPosition() const;
  void SetWindowPosition(QPoint position);

  // SmallestZoom to LargestZoom; SmallestZoom by default.
  int Zoom() const;
  void SetZoom(int zoom);

  // A usable map (IsUsableKeyMap); a key that is unreadable or reserved falls back to its
  // default, and a map that still gives one key to two inputs is the default map whole.
  KeyMap Keys() const;
  void SetKeys(const KeyMap& keys);

  // True when the gamepad's south button is B and its east button A.
  bool GamepadSwapsAB() const;
  void SetGamepadSwapsAB(bool swapped);

  // Absolute paths of cartridge files (*.gb, *.sgb) as the file system's bytes, the last started
  // first, each once, RecentCount at most. Entries that are not such paths are left out.
  QList<QByteArray> RecentCartridges() const;
  // Puts an absolute path first; a path that is relative or names no cartridge file is not kept.
  void AddRecentCartridge(const QByteArray& path);
  void ClearRecentCartridges();

  // Fast forward's speed: frames a tick (2, 4 or 8), or 0 for as many as the machine runs; 4 by
  // default.
  int FastForwardSpeed() const;
  void SetFastForwardSpeed(int speed);

  // Whether the store holds no setting at all: the program's first start, or the first since the
  // settings were forgotten.
  bool Empty() const;

  // Forgets every setting.
  void Clear();
  // Writes what is pending; true when the store is written and readable.
  bool Sync();

 private:
  std::unique_ptr<QSettings> Store;
};

// The recent cartridges after path was started: path first, in its clean form, each path once,
// Settings::RecentCount at most; recent as it was when path is relative or names no cartridge.
QList<QByteArray> WithCartridgeStarted(QList<QByteArray> recent, const QByteArray& path);

// Where the window goes: at saved when its grip (a band of the window, in its own coordinates, by
// which a drag moves it) placed there keeps enough of itself on one of the screens' available
// areas to be taken hold of, and at fallback otherwise, as when the screen it was on is gone.
QPoint PositionOnScreens(std::optional<QPoint> saved, QRect grip, const QList<QRect>& screens, QPoint fallback);

}  // namespace tandra
