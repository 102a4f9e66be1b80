#include "shell/sprite_sheet.h"

#include <QPainter>
#include <algorithm>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/hex_text.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

constexpr int32_t SpriteTable = 0xFE00;
constexpr int32_t SpriteTiles = 0x8000;
// The frame's greys for colour numbers 1 to 3; colour 0 of a sprite shows what is behind it.
constexpr QRgb SpriteGreys[4] = {0x00000000, 0xFFAAAAAA, 0xFF555555, 0xFF000000};
// Behind the pictures: a tint no grey has, so that the see-through pixels show as such.
const QColor Backdrop(200, 226, 214);
constexpr int SpriteGap = 4;

}  // namespace

QImage SpritePicture(const Machine& m, int sprite) {
  const int32_t entry = SpriteTable + 4 * sprite;
  const int height = (ReadMem(m, AddrLCDC) & 0x04) != 0 ? 16 : 8;
  const int tile = ReadMem(m, entry + 2);
  const int attributes = ReadMem(m, entry + 3);
  const bool flipX = (attributes & 0x20) != 0;
  const bool flipY = (attributes & 0x40) != 0;
  QImage picture(8, height, QImage::Format_ARGB32);
  // As the frame reads them: in 8x16 the tile number keeps bit 0, so rows come from tiles n, n + 1.
  for (int y = 0; y < height; ++y) {
    const int row = flipY ? height - 1 - y : y;
    const int32_t address = SpriteTiles + 16 * tile + 2 * row;
    const int low = ReadMem(m, address);
    const int high = ReadMem(m, address + 1);
    for (int x = 0; x < 8; ++x) {
      const int bit = flipX ? x : 7 - x;
      picture.setPixel(x, y, SpriteGreys[((low >> bit) & 1) | (((high >> bit) & 1) << 1)]);
    }
  }
  return picture;
}

QString SpriteHeading() { return QStringLiteral(" #   X   Y  Tile  Flags"); }

QString SpriteRow(const Machine& m, int sprite) {
  const int32_t entry = SpriteTable + 4 * sprite;
  const int flags = ReadMem(m, entry + 3);
  QString names;
  if (flags & 0x80) names += QStringLiteral(" behind");
  if (flags & 0x40) names += QStringLiteral(" y-flip");
  if (flags & 0x20) names += QStringLiteral(" x-flip");
  if (flags & 0x10) names += QStringLiteral(" OBP1");
  // In hex, as the debugger shows every number, and the positions as the hardware holds them:
  // the screen starts at X 08, Y 10.
  return QStringLiteral("%1  %2  %3   %4   %5%6")
      .arg(HexText(sprite, 2), HexText(ReadMem(m, entry + 1), 2), HexText(ReadMem(m, entry), 2),
           HexText(ReadMem(m, entry + 2), 2), HexText(flags, 2), names);
}

SpriteSheet::SpriteSheet(QWidget* parent) : QWidget(parent) {
  setFont(MonospaceFont());
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

int SpriteSheet::RowHeight() const { return std::max(16 * Zoom, fontMetrics().height()) + SpriteGap; }
int SpriteSheet::TextLeft() const { return SpriteGap + 8 * Zoom + 2 * SpriteGap; }

QRect SpriteSheet::PictureOf(int sprite) const {
  return {SpriteGap, fontMetrics().height() + SpriteGap + sprite * RowHeight(), 8 * Zoom, 16 * Zoom};
}

QSize SpriteSheet::sizeHint() const {
  return {TextLeft() + fontMetrics().horizontalAdvance(QString(40, QLatin1Char('0'))),
          fontMetrics().height() + SpriteGap + Sprites * RowHeight()};
}

void SpriteSheet::Show(const Machine& m) {
  for (int sprite = 0; sprite < Sprites; ++sprite) {
    pictures[sprite] = SpritePicture(m, sprite);
    rows[sprite] = SpriteRow(m, sprite);
  }
  update();
}

QString SpriteSheet::Text() const {
  QStringList lines{SpriteHeading()};
  for (const QString& row : rows) lines << row;
  return lines.join(QLatin1Char('\n'));
}

void SpriteSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int line = fontMetrics().height();
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QRect(TextLeft(), 0, width(), line), Qt::AlignLeft | Qt::AlignVCenter, SpriteHeading());
  for (int sprite = 0; sprite < Sprites; ++sprite) {
    const QRect box = PictureOf(sprite);
    if (pictures[sprite].isNull()) continue;
    const QRect drawn(box.topLeft(), pictures[sprite].size() * Zoom);
    painter.fillRect(drawn, Backdrop);
    // Whole pixels without smoothing, so that every emulated pixel stays a sharp block.
    painter.drawImage(drawn, pictures[sprite]);
    painter.drawText(QRect(TextLeft(), box.top(), width(), line), Qt::AlignLeft | Qt::AlignVCenter, rows[sprite]);
  }
}

}  // namespace tandra
