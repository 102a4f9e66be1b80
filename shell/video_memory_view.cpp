#include "shell/video_memory_view.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/readout_style.h"

namespace tandra {

namespace {

constexpr int TilesAcross = 16;
constexpr int TileCount = 384;
constexpr int Zoom = 2;
// The four greys of the frame, lightest first, as colour numbers 0 to 3 show.
constexpr QRgb Greys[4] = {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000};

int Byte(const Machine& m, int32_t address) { return ReadMem(m, address); }

// Draws the tile whose data starts at address with its top left corner at (x, y).
void DrawTile(const Machine& m, int32_t address, QImage& picture, int x, int y) {
  for (int row = 0; row < 8; ++row) {
    const int low = Byte(m, address + 2 * row);
    const int high = Byte(m, address + 2 * row + 1);
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y + row));
    for (int column = 0; column < 8; ++column) {
      const int bit = 7 - column;
      line[x + column] = Greys[((low >> bit) & 1) | (((high >> bit) & 1) << 1)];
    }
  }
}

QLabel* PicturePage(QTabWidget* tabs, const QString& title, const char* name) {
  auto* picture = new QLabel;
  picture->setObjectName(QLatin1String(name));
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* scroller = new QScrollArea;
  scroller->setWidget(picture);
  scroller->setWidgetResizable(true);
  tabs->addTab(scroller, title);
  return picture;
}

// Scaled by whole pixels, without smoothing, so that every emulated pixel stays a sharp block.
QPixmap Enlarged(const QImage& picture) {
  return QPixmap::fromImage(picture.scaled(picture.size() * Zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace

QImage TilePicture(const Machine& m) {
  QImage picture(TilesAcross * 8, TileCount / TilesAcross * 8, QImage::Format_RGB32);
  for (int tile = 0; tile < TileCount; ++tile) {
    DrawTile(m, 0x8000 + tile * 16, picture, tile % TilesAcross * 8, tile / TilesAcross * 8);
  }
  return picture;
}

QImage BackgroundPicture(const Machine& m) {
  QImage picture(256, 256, QImage::Format_RGB32);
  const int lcdc = Byte(m, AddrLCDC);
  const int32_t map = (lcdc & 0x08) != 0 ? 0x9C00 : 0x9800;
  const bool unsignedTiles = (lcdc & 0x10) != 0;
  for (int cell = 0; cell < 32 * 32; ++cell) {
    const int number = Byte(m, map + cell);
    const int32_t data = unsignedTiles ? 0x8000 + number * 16 : 0x9000 + static_cast<int8_t>(number) * 16;
    DrawTile(m, data, picture, cell % 32 * 8, cell / 32 * 8);
  }
  // The frame the LCD shows, wrapping round the map's edges as the hardware scroll does.
  const int left = Byte(m, AddrSCX);
  const int top = Byte(m, AddrSCY);
  const QRgb outline = 0xFFE03030;
  for (int i = 0; i < 160; ++i) {
    picture.setPixel((left + i) & 255, top, outline);
    picture.setPixel((left + i) & 255, (top + 143) & 255, outline);
  }
  for (int i = 0; i < 144; ++i) {
    picture.setPixel(left, (top + i) & 255, outline);
    picture.setPixel((left + 159) & 255, (top + i) & 255, outline);
  }
  return picture;
}

QString SpriteTable(const Machine& m) {
  QStringList lines{QStringLiteral(" #    X    Y  Tile  Flags")};
  for (int sprite = 0; sprite < 40; ++sprite) {
    const int32_t entry = 0xFE00 + sprite * 4;
    const int y = Byte(m, entry);
    const int x = Byte(m, entry + 1);
    const int flags = Byte(m, entry + 3);
    QString names;
    if (flags & 0x80) names += QStringLiteral(" behind");
    if (flags & 0x40) names += QStringLiteral(" y-flip");
    if (flags & 0x20) names += QStringLiteral(" x-flip");
    // Positions as the hardware holds them: the screen starts at X 8, Y 16.
    lines << QStringLiteral("%1  %2  %3   %4   %5%6")
                 .arg(sprite, 2)
                 .arg(x, 3)
                 .arg(y, 3)
                 .arg(QStringLiteral("%1").arg(Byte(m, entry + 2), 2, 16, QLatin1Char('0')).toUpper())
                 .arg(QStringLiteral("%1").arg(flags, 2, 16, QLatin1Char('0')).toUpper())
                 .arg(names);
  }
  return lines.join(QLatin1Char('\n'));
}

VideoMemoryView::VideoMemoryView(QWidget* parent) : QTabWidget(parent) {
  tilePicture = PicturePage(this, QStringLiteral("Tiles"), "tilePicture");
  mapPicture = PicturePage(this, QStringLiteral("Background"), "mapPicture");
  spriteTable = PicturePage(this, QStringLiteral("Sprites"), "spriteTable");
  StyleAsReadout(*spriteTable);
  connect(this, &QTabWidget::currentChanged, this, [this] {
    if (machine) Show(*machine);
  });
}

void VideoMemoryView::Show(const Machine& m) {
  machine = &m;
  if (!isVisible()) return;
  switch (currentIndex()) {
    case 0:
      tiles = TilePicture(m);
      tilePicture->setPixmap(Enlarged(tiles));
      break;
    case 1:
      background = BackgroundPicture(m);
      mapPicture->setPixmap(Enlarged(background));
      break;
    default: spriteTable->setText(SpriteTable(m)); break;
  }
}

}  // namespace tandra
