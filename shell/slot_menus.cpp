#include "shell/slot_menus.h"

#include <QCoreApplication>
#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QProxyStyle>
#include <algorithm>

namespace tandra {

namespace {

// The menu draws an entry's icon in a square of the style's small icon size; the pictures need
// their own, larger one.
class SlotMenuStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_SmallIconSize) return std::max(SlotPictureWidth, SlotPictureHeight);
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

QString EntryText(const SlotSummary& slot, SlotUse use) {
  QString state = QCoreApplication::translate("SlotMenus", "Empty");
  if (slot.Filled) {
    state = slot.Saved.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (slot.Picture.isNull()) state += QCoreApplication::translate("SlotMenus", " (cannot be loaded)");
  }
  const QString key = (use == SlotUse::Save ? QStringLiteral("Shift+F%1") : QStringLiteral("F%1")).arg(slot.Number);
  return QStringLiteral("Slot &%1   %2\t%3").arg(slot.Number).arg(state, key);
}

}  // namespace

QMenu* MakeSlotMenu(const QString& title, const char* objectName, QWidget* parent) {
  auto* menu = new QMenu(title, parent);
  menu->setObjectName(QLatin1String(objectName));
  auto* style = new SlotMenuStyle;
  style->setParent(menu);
  menu->setStyle(style);
  return menu;
}

void FillSlotMenu(QMenu& menu, const std::vector<SlotSummary>& summaries, SlotUse use) {
  menu.clear();
  for (const SlotSummary& slot : summaries) {
    QAction* entry = menu.addAction(EntryText(slot, use));
    entry->setObjectName(QStringLiteral("%1Slot%2Action")
                              .arg(use == SlotUse::Save ? QLatin1String("save") : QLatin1String("load"))
                              .arg(slot.Number));
    entry->setData(slot.Number);
    if (!slot.Picture.isNull()) entry->setIcon(QIcon(QPixmap::fromImage(slot.Picture)));
    // A slot whose file is there but cannot be loaded stays open to loading, whose box says why.
    entry->setEnabled(use == SlotUse::Save || slot.Filled);
  }
}

}  // namespace tandra
