#pragma once
// The settings that last from one session to the next: the last folder whose list was shown, the
// window's position, the zoom, the joypad's key map, the gamepad's A/B choice, the recent
// cartridges and the speed of fast forward. Each value is read on its own and checked; one that
// is missing, of another type or out of range reads as its default, so that a damaged or foreign
// file never stops the start. The file itself is looked at before Qt's reader is given it
// (OpenSettings), since that reader waits on a pipe and takes nested values by recursion, however
// deep.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shell/joypad_keys.h"

class QSettings;
class QTemporaryDir;

namespace tandra {

class Settings final {
 public:
  static constexpr int SmallestZoom = 1;
  static constexpr int LargestZoom = 4;
  static constexpr int RecentCount = 8;

  // The settings of an INI file at path, read as it is (OpenSettings looks at it first).
  explicit Settings(const QString& path);
  // Settings that start from the defaults and are kept only while the program runs.
  static std::unique_ptr<Settings> Unsaved();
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
  // The folder of an unsaved store's file, removed after the store.
  std::unique_ptr<QTemporaryDir> Scratch;
  std::unique_ptr<QSettings> Store;
};

// The user's settings file, tandra/tandra.conf in the platform's folder of settings
// (~/.config/tandra/tandra.conf on Linux), where Qt keeps the settings of a program of that name.
QString UserSettingsPath();

// The largest settings file read; the program writes a few KiB.
constexpr std::uintmax_t MostSettingsFileBytes = 1 << 20;
// The most zero bytes and numeric escapes (\x.., \0..) a settings file read may hold. A stored
// variant holds binary bytes, and each level of a value nested in it costs at least three zero
// bytes (its type's number), which the file gives as such or escaped; Qt's reader goes down those
// levels by recursion, so that this keeps it far from the end of the stack: at most 1365 levels,
// where some 25000 overflow a stack of 8 MiB. The program's own files hold such bytes only in
// paths that are not text.
constexpr int MostSettingsBinaryBytes = 4096;

// Why the settings file at path must not be given to Qt's reader: it is not an ordinary file
// (a pipe would never end), it is larger than MostSettingsFileBytes or holds more binary bytes
// than MostSettingsBinaryBytes, or it cannot be read. Empty when it may be, or when there is no
// file to read. The file is not opened unless it is an ordinary file.
std::string SettingsFileProblem(const std::string& path);

struct OpenedSettings {
  std::unique_ptr<Settings> Values;
  QString Note;  // a line for standard error, without its newline; empty when all went as usual
};

// The settings of the INI file at path, for the program's start. A file with a problem
// (SettingsFileProblem) is moved aside unread, to path.bad (or .bad-2, .bad-3, ... when that is
// taken), and the settings start from the defaults; the note says so. With reset the file is
// emptied unread. Where the file can be neither read nor moved aside, or not emptied, the
// settings start from the defaults and are not saved, and the note says why.
OpenedSettings OpenSettings(const QString& path, bool reset);

// The recent cartridges after path was started: path first, in its clean form, each path once,
// Settings::RecentCount at most; recent as it was when path is relative or names no cartridge.
QList<QByteArray> WithCartridgeStarted(QList<QByteArray> recent, const QByteArray& path);

// Where the window goes: at saved when its grip (a band of the window, in its own coordinates, by
// which a drag moves it) placed there keeps enough of itself on one of the screens' available
// areas to be taken hold of, and at fallback otherwise, as when the screen it was on is gone.
QPoint PositionOnScreens(std::optional<QPoint> saved, QRect grip, const QList<QRect>& screens, QPoint fallback);

}  // namespace tandra
