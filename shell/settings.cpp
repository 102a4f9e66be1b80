#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <algorithm>

namespace tandra {

namespace {

const QString LastFolderKey = QStringLiteral("lastFolder");
const QString WindowXKey = QStringLiteral("window/x");
const QString WindowYKey = QStringLiteral("window/y");
const QString ZoomKey = QStringLiteral("window/zoom");
const QString KeysGroup = QStringLiteral("keys/");
const QString SwapKey = QStringLiteral("gamepad/swapAB");
const QString RecentKey = QStringLiteral("recentCartridges");

// A whole number stored as such or as its text; none for anything else.
std::optional<int> WholeNumber(const QVariant& value) {
  if (!value.isValid()) return std::nullopt;
  const int type = value.typeId();
  if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::QString &&
      type != QMetaType::QByteArray) {
    return std::nullopt;
  }
  bool ok = false;
  const int number = value.toString().trimmed().toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<QString> Text(const QVariant& value) {
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

bool IsRecentEntry(const QString& path) {
  return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).suffix().compare(QLatin1String("gb"), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::unique_ptr<Settings> Settings::ForUser() {
  return std::make_unique<Settings>(
      std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("tandra"), QStringLiteral("tandra")));
}

Settings::Settings(const QString& path) : Store(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

Settings::Settings(std::unique_ptr<QSettings> store) : Store(std::move(store)) {}

Settings::~Settings() { Store->sync(); }

QString Settings::LastFolder() const {
  const std::optional<QString> folder = Text(Store->value(LastFolderKey));
  if (!folder || folder->isEmpty() || !QDir::isAbsolutePath(*folder) || !QFileInfo(*folder).isDir()) return {};
  return QDir::cleanPath(*folder);
}

void Settings::SetLastFolder(const QString& folder) { Store->setValue(LastFolderKey, QDir(folder).absolutePath()); }

std::optional<QPoint> Settings::WindowPosition() const {
  const std::optional<int> x = WholeNumber(Store->value(WindowXKey));
  const std::optional<int> y = WholeNumber(Store->value(WindowYKey));
  if (!x || !y) return std::nullopt;
  return QPoint(*x, *y);
}

void Settings::SetWindowPosition(QPoint position) {
  Store->setValue(WindowXKey, position.x());
  Store->setValue(WindowYKey, position.y());
}

int Settings::Zoom() const {
  const std::optional<int> zoom = WholeNumber(Store->value(ZoomKey));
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
    if (key && ReservedKeyReason(*key).isEmpty()) keys[i] = *key;
  }
  return IsUsableKeyMap(keys) ? keys : DefaultKeyMap();
}

void Settings::SetKeys(const KeyMap& keys) {
  for (int i = 0; i < JoypadInputCount; ++i) {
    Store->setValue(KeysGroup + JoypadInputName(static_cast<JoypadInput>(i)), KeyName(keys[i]));
  }
}

bool Settings::GamepadSwapsAB() const {
  const QVariant value = Store->value(SwapKey);
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  const std::optional<QString> text = Text(value);
  return text && text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

void Settings::SetGamepadSwapsAB(bool swapped) { Store->setValue(SwapKey, swapped); }

QStringList Settings::RecentCartridges() const {
  const QVariant value = Store->value(RecentKey);
  QStringList stored;
  if (value.typeId() == QMetaType::QStringList) {
    stored = value.toStringList();
  } else if (value.typeId() == QMetaType::QString) {
    stored << value.toString();
  } else if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant& entry : value.toList()) {
      if (entry.typeId() == QMetaType::QString) stored << entry.toString();
    }
  }
  QStringList recent;
  for (const QString& path : stored) {
    const QString clean = QDir::cleanPath(path);
    if (IsRecentEntry(path) && !recent.contains(clean) && recent.size() < RecentCount) recent << clean;
  }
  return recent;
}

void Settings::AddRecentCartridge(const QString& path) {
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (!IsRecentEntry(clean)) return;
  QStringList recent = RecentCartridges();
  recent.removeAll(clean);
  recent.prepend(clean);
  while (recent.size() > RecentCount) recent.removeLast();
  Store->setValue(RecentKey, recent);
}

void Settings::Clear() { Store->clear(); }

bool Settings::Sync() {
  Store->sync();
  return Store->status() == QSettings::NoError;
}

QPoint PositionOnScreens(std::optional<QPoint> saved, QRect grip, const QList<QRect>& screens, QPoint fallback) {
  if (!saved) return fallback;
  // Enough to put the pointer on and drag: a small square, or the whole grip when it is smaller.
  const int leastWidth = std::min(grip.width(), 24);
  const int leastHeight = std::min(grip.height(), 12);
  const QRect placed = grip.translated(*saved);
  for (const QRect& screen : screens) {
    const QRect seen = placed.intersected(screen);
    if (!seen.isEmpty() && seen.width() >= leastWidth && seen.height() >= leastHeight) return *saved;
  }
  return fallback;
}

}  // namespace tandra
