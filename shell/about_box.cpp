#include "shell/about_box.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "shell/artwork.h"
#include "shell/fonts.h"
#include "shell/text_fitting.h"

namespace tandra {

namespace {

QFont SansFont(double points, bool bold, bool italic = false) {
  return ProgramFont(QStringLiteral("MS Sans Serif"), points, bold, italic);
}

constexpr double SmallestPoints = 6;

QLabel* PlaceLabel(QWidget* box, const QString& text, const QRect& place, const QFont& font,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
  auto* label = new QLabel(text, box);
  label->setGeometry(place);
  label->setAlignment(alignment);
  label->setWordWrap(true);
  // Whatever family stands in for the named one, the text is set small enough to show whole.
  label->setFont(FontFitting(font, text, label->contentsRect().size(), int(alignment) | Qt::TextWordWrap,
                             SmallestPoints));
  return label;
}

constexpr int SeparatorTop = 163;

}  // namespace

AboutBox::AboutBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setWindowTitle(tr("About Tandra"));
  setFixedSize(ClientWidth, ClientHeight);
  setModal(false);

  auto* icon = new QLabel(this);
  icon->setGeometry(16, 17, 32, 32);
  icon->setPixmap(RenderArt(QStringLiteral("icon"), icon->size(), devicePixelRatioF(), Qt::transparent));

  // The name in two parts, the first italic and set flush against the second.
  QPalette darkBlue = palette();
  darkBlue.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xC0));
  QLabel* first = PlaceLabel(this, QStringLiteral("Tan"), QRect(60, 8, 90, 50), SansFont(30, true, true),
                             Qt::AlignRight | Qt::AlignVCenter);
  QLabel* second = PlaceLabel(this, QStringLiteral("dra"), QRect(152, 8, 120, 50), SansFont(30, true),
                              Qt::AlignLeft | Qt::AlignVCenter);
  // The two parts read as one word, so both take the size the longer part fits at.
  const double namePoints = std::min(first->font().pointSizeF(), second->font().pointSizeF());
  for (QLabel* part : {first, second}) {
    QFont font = part->font();
    font.setPointSizeF(namePoints);
    part->setFont(font);
  }
  first->setPalette(darkBlue);
  second->setPalette(darkBlue);

  PlaceLabel(this, QStringLiteral("Version:   " TANDRA_VERSION), QRect(64, 62, 300, 16), SansFont(8.25, true));
  PlaceLabel(this, tr("Written by the Tandra developers."), QRect(64, 82, 300, 16), SansFont(8.25, false));
  PlaceLabel(this, tr("A proof-of-concept emulator of the monochrome Game Boy handheld."),
             QRect(64, 104, 300, 32), SansFont(8.25, false));
  PlaceLabel(this,
             QStringLiteral("Provided as is, without warranty. Game Boy is a trademark of its "
                            "owner, who has no part in this program."),
             QRect(16, 172, 262, 40), SansFont(8.25, false));

  auto* okButton = new QPushButton(tr("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setGeometry(289, 184, 84, 23);
  okButton->setDefault(true);
  okButton->setAutoDefault(true);
  // QDialog already closes on Escape (reject); OK closes it the same way.
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  // Etched line: a grey line drawn over a white one twice as wide.
  p.fillRect(QRect(5, SeparatorTop, width() - 10, 2), Qt::white);
  p.fillRect(QRect(5, SeparatorTop, width() - 10, 1), QColor(0x80, 0x80, 0x80));
}

}  // namespace tandra
