/*
 * Keeps the user's choices in an INI file through QSettings and checks what it reads back. At the
 * start OpenSettings has the raw file examined, moves a refused one aside or empties it on
 * request, and only then builds a Settings on the path; where that fails it uses a store in a
 * temporary folder. From then on the getters convert and check stored variants, giving a default
 * for what does not fit, and the setters change the store, which is written at Sync or destruction
 * at the latest. The last two functions work on plain values, without a store.
 */
#include "shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "files/binary_file.h"
#include "files/replace_file.h"
#include "shell/cartridge_list.h"
#include "shell/frame_pacer.h"

namespace tandra {

namespace {

const QString LastFolderKey = QStringLiteral("lastFolder");
const QString WindowXKey = QStringLiteral("window/x");
const QString WindowYKey = QStringLiteral("window/y");
const QString ZoomKey = QStringLiteral("window/zoom");
const QString KeysGroup = QStringLiteral("keys/");
const QString SwapKey = QStringLiteral("gamepad/swapAB");
const QString RecentKey = QStringLiteral("recentCartridges");
const QString FastForwardKey = QStringLiteral("play/fastForward");

// A whole number stored as such or as its text; none for anything else.
std::optional<int> WholeNumber(const QVariant& value) {
  if (!value.isValid()) return std::nullopt;
  const int type = value.typeId();
  // A number read from the file arrives as text, while one set in this session keeps its type.
  // Other types are refused here because toString would let some through: a double 2.0 becomes
  // "2".
  if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::QString &&
      type != QMetaType::QByteArray) {
    return std::nullopt;
  }
  bool ok = false;
  // " 3 " gives 3; "3.5", an empty text or a number too large for an int gives none.
  const int number = value.toString().trimmed().toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

bool KnownSpeed(int speed) {
  return std::find(std::begin(FramePacer::FastForwardSpeeds), std::end(FramePacer::FastForwardSpeeds), speed) !=
         std::end(FramePacer::FastForwardSpeeds);
}

// Refuses other types instead of converting them: Qt reads a text with an unquoted comma as a
// list, which gives none here.
std::optional<QString> Text(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

// The path without "." and ".." parts or doubled slashes; none when it is relative or names no
// cartridge file.
std::optional<QByteArray> CleanCartridgePath(const QByteArray& path) {
  const std::filesystem::path given(path.toStdString());
  if (!given.is_absolute()) return std::nullopt;
  // Works on the text alone, so the file need not exist and links are not followed:
  // "/games/./a/../demo.gb" becomes "/games/demo.gb". RecentCartridges and WithCartridgeStarted
  // compare paths in this form to find duplicates.
  const std::string clean = given.lexically_normal().native();
  const QByteArray bytes(clean.data(), static_cast<qsizetype>(clean.size()));
  if (!CartridgeList::IsCartridgeName(bytes.mid(bytes.lastIndexOf('/') + 1))) return std::nullopt;
  return bytes;
}

// A path is stored as text where the locale's encoding gives its bytes back exactly, so that the
// file stays readable, and as its bytes otherwise.
QVariant StoredPath(const QByteArray& path) {
  const QString text = QFile::decodeName(path);
  return QFile::encodeName(text) == path ? QVariant(text) : QVariant(path);
}

// The way back from StoredPath: text is encoded again, bytes are taken as they are. A missing
// value has neither type and gives none.
std::optional<QByteArray> PathOf(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) return QFile::encodeName(value.toString());
  if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
  return std::nullopt;
}

// The zero bytes and the escapes that give a character by its number (\x41, \0, \101), as Qt's
// reader takes them: a backslash and the character after it are one escape.
int BinaryBytes(const std::vector<uint8_t>& text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0) {
      ++count;
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      // Stepping over the escaped character keeps an escaped backslash from starting a new escape:
      // \\x41 counts 0, while \x41 counts 1. \101 also counts 1, as its later digits are passed as
      // plain text.
      const uint8_t escaped = text[++i];
      if (escaped == 'x' || (escaped >= '0' && escaped <= '7')) ++count;
    }
  }
  return count;
}

// Moves the file at path to the first of path.bad, path.bad-2, ... that is free, replacing
// nothing; the name it took, or the reason it could not be moved.
Result<std::string> MoveAside(const std::string& path) {
  constexpr int MostTries = 100;
  for (int number = 1; number <= MostTries; ++number) {
    const std::string aside = path + (number == 1 ? ".bad" : ".bad-" + std::to_string(number));
    // The kernel checks the new name and renames in one step, so a file that appears meanwhile is
    // not overwritten.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    // EINVAL and ENOSYS mean that this kind of rename is not supported, and lead to the fallback
    // below. Any other error ends the search, as another name would hardly help.
    if (errno != EINVAL && errno != ENOSYS) return Error{std::strerror(errno)};
    // A file system that cannot refuse to replace: the name is looked at first.
    struct stat status;
    // lstat does not follow links, so a link that leads nowhere still counts as a taken name.
    if (::lstat(aside.c_str(), &status) == 0) continue;
    if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
    return Error{std::strerror(errno)};
  }
  return Error{"every name up to .bad-" + std::to_string(MostTries) + " is taken"};
}

// A path in a one-line message: control characters shown by their number.
QString OneLine(const std::string& path) {
  QString shown;
  for (const QChar c : QFile::decodeName(QByteArray::fromStdString(path))) {
    // A newline in a path is shown as \x0a and cannot split the message.
    shown += c.unicode() < 0x20 || c.unicode() == 0x7F ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                         : QString(c);
  }
  return shown;
}

}  // namespace

QString UserSettingsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tandra/tandra.conf");
}

std::string SettingsFileProblem(const std::string& path) {
  struct stat status;
  // A path that leads nowhere gives Qt's reader nothing to read either.
  if (::stat(path.c_str(), &status) != 0) return {};
  const Result<std::vector<uint8_t>> text =
      files::ReadBinaryFile(path, MostSettingsFileBytes, "a settings file", "a settings file may be (1 MiB)");
  if (!text) return text.Failure().Message;
  // The limit itself is allowed: 4096 such bytes pass and 4097 are refused.
  if (const int binary = BinaryBytes(text.Value()); binary > MostSettingsBinaryBytes) {
    return "it holds " + std::to_string(binary) + " zero bytes and numeric escapes, more than the " +
           std::to_string(MostSettingsBinaryBytes) + " a settings file may hold, as deeply nested values do";
  }
  return {};
}

OpenedSettings OpenSettings(const QString& path, bool reset) {
  const std::string file = QFile::encodeName(path).toStdString();
  const QString named = QStringLiteral("tandra: the settings file '%1'").arg(OneLine(file));
  OpenedSettings opened;
  // This check comes before reset is considered, so a file with a problem is moved aside, and its
  // contents kept, even when a reset was asked for.
  if (const std::string problem = SettingsFileProblem(file); !problem.empty()) {
    const Result<std::string> aside = MoveAside(file);
    if (!aside) {
      opened.Note = QStringLiteral("%1 is not read (%2) and cannot be moved aside (%3): the defaults are used and not saved")
                        .arg(named, QString::fromStdString(problem), QString::fromStdString(aside.Failure().Message));
      // The refused file is still at path, so a store opened there would have Qt read it after
      // all.
      opened.Values = Settings::Unsaved();
      return opened;
    }
    opened.Note = QStringLiteral("%1 is not read (%2): it is moved to '%3' and the defaults are used")
                      .arg(named, QString::fromStdString(problem), OneLine(aside.Value()));
  } else if (struct stat status; reset && ::stat(file.c_str(), &status) == 0) {
    // Replacing the file with no bytes avoids parsing what it held. A missing file is not created,
    // as the stat above fails.
    if (const Result<void> emptied = files::ReplaceFile(file, {}); !emptied) {
      opened.Note = QStringLiteral("%1 cannot be reset (%2): the defaults are used and not saved")
                        .arg(named, QString::fromStdString(emptied.Failure().Message));
      opened.Values = Settings::Unsaved();
      return opened;
    }
  }
  // By now path leads to nothing, to a file that passed the check or to one just emptied.
  opened.Values = std::make_unique<Settings>(path);
  return opened;
}

Settings::Settings(const QString& path) : Store(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

std::unique_ptr<Settings> Settings::Unsaved() {
  // Qt's store always has a file, written beside it through a lock file and a temporary: a new
  // folder of its own, which goes when the settings do, takes them.
  auto scratch = std::make_unique<QTemporaryDir>();
  auto unsaved = std::make_unique<Settings>(scratch->filePath(QStringLiteral("tandra.conf")));
  // Scratch is declared before Store and so destroyed after it: the last write of the store still
  // finds its folder.
  unsaved->Scratch = std::move(scratch);
  return unsaved;
}

Settings::Settings(std::unique_ptr<QSettings> store) : Store(std::move(store)) {}

Settings::~Settings() { Store->sync(); }

QString Settings::LastFolder() const {
  const std::optional<QString> folder = Text(Store->value(LastFolderKey));
  // The absolute test comes before the folder test, which would resolve a relative path against
  // the current folder. A folder that is gone reads as empty but stays stored, so it counts again
  // once it is back.
  if (!folder || folder->isEmpty() || !QDir::isAbsolutePath(*folder) || !QFileInfo(*folder).isDir()) return {};
  return QDir::cleanPath(*folder);
}

// Made absolute here because LastFolder refuses a relative path.
void Settings::SetLastFolder(const QString& folder) { Store->setValue(LastFolderKey, QDir(folder).absolutePath()); }

std::optional<QPoint> Settings::WindowPosition() const {
  const std::optional<int> x = WholeNumber(Store->value(WindowXKey));
  const std::optional<int> y = WholeNumber(Store->value(WindowYKey));
  // One coordinate without the other is no position. Negative values pass, since a screen may lie
  // left of or above the main one; PositionOnScreens judges whether the place can be used.
  if (!x || !y) return std::nullopt;
  return QPoint(*x, *y);
}

void Settings::SetWindowPosition(QPoint position) {
  Store->setValue(WindowXKey, position.x());
  Store->setValue(WindowYKey, position.y());
}

int Settings::Zoom() const {
  const std::optional<int> zoom = WholeNumber(Store->value(ZoomKey));
  // A value out of range is not clamped: a stored 5 gives 1, not 4.
  return zoom && *zoom >= SmallestZoom && *zoom <= LargestZoom ? *zoom : SmallestZoom;
}

void Settings::SetZoom(int zoom) {
  if (zoom >= SmallestZoom && zoom <= LargestZoom) Store->setValue(ZoomKey, zoom);
}

KeyMap Settings::Keys() const {
  KeyMap keys = DefaultKeyMap();
  for (int i = 0; i < JoypadInputCount; ++i) {
    const std::optional<QString> name = Text(Store->value(KeysGroup + JoypadInputName(static_cast<JoypadInput>(i))));
    if (!name) continue;
    const std::optional<int> key = KeyFromName(*name);
    // An unusable entry leaves the default in place, which can clash with a key stored for another
    // input; hence the check of the whole map after the loop.
    if (key && ReservedKeyReason(*key).isEmpty()) keys[i] = *key;
  }
  return IsUsableKeyMap(keys) ? keys : DefaultKeyMap();
}

void Settings::SetKeys(const KeyMap& keys) {
  for (int i = 0; i < JoypadInputCount; ++i) {
    // Keys are stored by name, the form that Keys reads back through KeyFromName.
    Store->setValue(KeysGroup + JoypadInputName(static_cast<JoypadInput>(i)), KeyName(keys[i]));
  }
}

bool Settings::GamepadSwapsAB() const {
  const QVariant value = Store->value(SwapKey);
  // A value set in this session is still a bool, one read from the file is text. Anything but
  // "true", in whatever case, reads as false, "1" included.
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  const std::optional<QString> text = Text(value);
  return text && text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void Settings::SetGamepadSwapsAB(bool swapped) { Store->setValue(SwapKey, swapped); }

QList<QByteArray> Settings::RecentCartridges() const {
  const QVariant value = Store->value(RecentKey);
  QVariantList stored;
  if (value.typeId() == QMetaType::QStringList) {
    for (const QString& entry : value.toStringList()) stored << entry;
  } else if (value.typeId() == QMetaType::QVariantList) {
    stored = value.toList();
  } else {
    // A single path in the file reads back as a plain value, not a list. A missing key also lands
    // here, and PathOf then drops it.
    stored << value;
  }
  QList<QByteArray> recent;
  for (const QVariant& entry : stored) {
    const std::optional<QByteArray> path = PathOf(entry);
    if (!path) continue;
    const std::optional<QByteArray> clean = CleanCartridgePath(*path);
    // Compared in clean form, so "/games/demo.gb" and "/games/./demo.gb" are one entry, and the
    // earlier place in the list is kept.
    if (clean && !recent.contains(*clean) && recent.size() < RecentCount) recent << *clean;
  }
  return recent;
}

void Settings::AddRecentCartridge(const QByteArray& path) {
  // Starting from the checked list means that entries it left out vanish from the store with this
  // write, even when path itself is refused.
  const QList<QByteArray> recent = WithCartridgeStarted(RecentCartridges(), path);
  QVariantList stored;
  for (const QByteArray& entry : recent) stored << StoredPath(entry);
  Store->setValue(RecentKey, stored);
}

void Settings::ClearRecentCartridges() { Store->remove(RecentKey); }

int Settings::FastForwardSpeed() const {
  const std::optional<int> speed = WholeNumber(Store->value(FastForwardKey));
  return speed && KnownSpeed(*speed) ? *speed : FramePacer::DefaultFastForwardSpeed;
}

void Settings::SetFastForwardSpeed(int speed) {
  // An unknown speed is ignored and the stored one stays.
  if (KnownSpeed(speed)) Store->setValue(FastForwardKey, speed);
}

bool Settings::Empty() const { return Store->allKeys().isEmpty(); }

void Settings::Clear() { Store->clear(); }

bool Settings::Sync() {
  Store->sync();
  // sync reports nothing itself, so the outcome is read from the status afterwards.
  return Store->status() == QSettings::NoError;
}

QList<QByteArray> WithCartridgeStarted(QList<QByteArray> recent, const QByteArray& path) {
  const std::optional<QByteArray> clean = CleanCartridgePath(path);
  if (!clean) return recent;
  // Removing before prepending moves a known path to the front without pushing another out; a new
  // path added to a list of 8 makes 9, and the oldest goes.
  recent.removeAll(*clean);
  recent.prepend(*clean);
  while (recent.size() > Settings::RecentCount) recent.removeLast();
  return recent;
}

QPoint PositionOnScreens(std::optional<QPoint> saved, QRect grip, const QList<QRect>& screens, QPoint fallback) {
  if (!saved) return fallback;
  // Enough to put the pointer on and drag: a small square, or the whole grip when it is smaller.
  const int leastWidth = std::min(grip.width(), 24);
  const int leastHeight = std::min(grip.height(), 12);
  // With a grip 200 wide at the window's corner and a screen 1920 wide, a saved x of 1900 leaves
  // 20 columns visible, under the 24 needed, and gives fallback; 1890 leaves 30 and is kept if the
  // height suffices.
  const QRect placed = grip.translated(*saved);
  for (const QRect& screen : screens) {
    const QRect seen = placed.intersected(screen);
    // Each screen is judged alone; parts on two screens are not added up. The test for an empty
    // overlap matters for an empty grip, whose least sizes of 0 would otherwise let it pass.
    if (!seen.isEmpty() && seen.width() >= leastWidth && seen.height() >= leastHeight) return *saved;
  }
  return fallback;
}

}  // namespace tandra
