/*
 * Draws the tile data and the background map into images and names what lies under the mouse. The
 * pictures are built at one pixel per emulated pixel, and only an enlarged copy goes to the
 * labels, so mouse positions are divided by Zoom before the text functions see them. Show
 * remembers the machine and redraws the current page; turning to another page calls it again with
 * the remembered machine, which must therefore outlive its use here.
 */
#include "shell/video_memory_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/machine.h"
#include "core/memory_bus.h"
#include "shell/hex_text.h"
#include "shell/readout_style.h"
#include "shell/sprite_sheet.h"

namespace tandra {

namespace {

constexpr int TilesAcross = 16;
constexpr int TileCount = 384;
constexpr int Zoom = VideoMemoryView::Zoom;
// The four greys of the frame, lightest first, as colour numbers 0 to 3 show.
constexpr QRgb TileGreys[4] = {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000};

int Byte(const Machine& m, int32_t address) { return ReadMem(m, address); }

// Draws the tile whose data starts at address with its top left corner at (x, y).
void DrawTile(const Machine& m, int32_t address, QImage& picture, int x, int y) {
  for (int row = 0; row < 8; ++row) {
    const int low = Byte(m, address + 2 * row);
    const int high = Byte(m, address + 2 * row + 1);
    // Writing whole QRgb values needs a 32-bit image with the tile wholly inside it; both callers
    // create Format_RGB32 pictures in multiples of 8 pixels.
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y + row));
    for (int column = 0; column < 8; ++column) {
      // Bit 7 is the leftmost pixel. The first byte gives the low bit of the colour and the second
      // the high bit: low 0x80 with high 0x80 makes the left pixel colour 3, black, and the rest
      // colour 0.
      const int bit = 7 - column;
      line[x + column] = TileGreys[((low >> bit) & 1) | (((high >> bit) & 1) << 1)];
    }
  }
}

QScrollArea* Scroller(QWidget* content) {
  auto* scroller = new QScrollArea;
  // The scroll area takes ownership of the content, and the tab widget then takes the scroll area,
  // so neither needs a parent when made.
  scroller->setWidget(content);
  scroller->setWidgetResizable(true);
  return scroller;
}

QLabel* PicturePage(QTabWidget* tabs, const QString& title, const char* name) {
  auto* picture = new QLabel;
  picture->setObjectName(QLatin1String(name));
  // Keeps the picture at the label's top left corner, so that a mouse position in the label is
  // also one in the picture.
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Without tracking Qt sends mouse moves only while a button is held, and the hover line would
  // stay empty.
  picture->setMouseTracking(true);
  tabs->addTab(Scroller(picture), title);
  return picture;
}

// The address of a background tile's data: tiles 0-255 from 0x8000 with LCDC bit 4 set, else
// -128..127 around 0x9000.
int32_t TileData(int number, bool unsignedTiles) {
  // Number 0x01 gives 0x8010 or 0x9010, but 0x80 gives 0x8800 either way: the two modes share the
  // tiles 0x80 to 0xFF.
  return unsignedTiles ? 0x8000 + number * 16 : 0x9000 + static_cast<int8_t>(number) * 16;
}

// Scaled by whole pixels, without smoothing, so that every emulated pixel stays a sharp block.
QPixmap Enlarged(const QImage& picture) {
  return QPixmap::fromImage(picture.scaled(picture.size() * Zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace

QImage TilePicture(const Machine& m) {
  QImage picture(TilesAcross * 8, TileCount / TilesAcross * 8, QImage::Format_RGB32);
  for (int tile = 0; tile < TileCount; ++tile) {
    // Tile 17 has its data at 0x8110 and lands at (8, 8), the second tile of the second row.
    DrawTile(m, 0x8000 + tile * 16, picture, tile % TilesAcross * 8, tile / TilesAcross * 8);
  }
  return picture;
}

QImage BackgroundPicture(const Machine& m) {
  QImage picture(256, 256, QImage::Format_RGB32);
  const int lcdc = Byte(m, AddrLCDC);
  // LCDC bit 3 chooses which of the two maps is drawn.
  const int32_t map = (lcdc & 0x08) != 0 ? 0x9C00 : 0x9800;
  const bool unsignedTiles = (lcdc & 0x10) != 0;
  for (int cell = 0; cell < 32 * 32; ++cell) {
    DrawTile(m, TileData(Byte(m, map + cell), unsignedTiles), picture, cell % 32 * 8, cell / 32 * 8);
  }
  // The frame the LCD shows, wrapping round the map's edges as the hardware scroll does.
  const int left = Byte(m, AddrSCX);
  const int top = Byte(m, AddrSCY);
  const QRgb outline = 0xFFE03030;
  // The mask with 255 wraps the outline: with SCX at 200 the top edge covers columns 200 to 255
  // and then 0 to 103.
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

QString TileUnder(QPoint pixel) {
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= TilesAcross * 8 || pixel.y() >= TileCount / TilesAcross * 8) return {};
  // Pixel (80, 8) is in row 1, column 10: tile 16 + 10 = 26, shown as 1A.
  const int tile = pixel.y() / 8 * TilesAcross + pixel.x() / 8;
  const int32_t address = 0x8000 + tile * 16;
  // The last 128 tiles are numbered 00-7F by a map that reads its tiles around 0x9000.
  if (tile >= 256) {
    return QCoreApplication::translate("VideoMemoryView", "Tile %1 at %2 (LCDC bit 4 clear)")
        .arg(HexText(tile - 256, 2), HexText(address, 4));
  }
  return QCoreApplication::translate("VideoMemoryView", "Tile %1 at %2").arg(HexText(tile, 2), HexText(address, 4));
}

QString MapCellUnder(const Machine& m, QPoint pixel) {
  if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= 256 || pixel.y() >= 256) return {};
  // Registers and map are read at the time of the call, so the text can be newer than the picture
  // last drawn.
  const int lcdc = Byte(m, AddrLCDC);
  const int column = pixel.x() / 8;
  const int row = pixel.y() / 8;
  const int32_t cell = ((lcdc & 0x08) != 0 ? 0x9C00 : 0x9800) + row * 32 + column;
  const int number = Byte(m, cell);
  return QCoreApplication::translate("VideoMemoryView", "Map %1 (column %2, row %3): tile %4 at %5")
      .arg(HexText(cell, 4))
      .arg(column)
      .arg(row)
      .arg(HexText(number, 2), HexText(TileData(number, (lcdc & 0x10) != 0), 4));
}

VideoMemoryView::VideoMemoryView(QWidget* parent) : QWidget(parent) {
  pages = new QTabWidget(this);
  tilePicture = PicturePage(pages, tr("Tiles"), "tilePicture");
  mapPicture = PicturePage(pages, tr("Background"), "mapPicture");
  sprites = new SpriteSheet(nullptr);
  sprites->setObjectName(QStringLiteral("spriteSheet"));
  pages->addTab(Scroller(sprites), tr("Sprites"));
  hoverLine = new QLabel(this);
  hoverLine->setObjectName(QStringLiteral("videoMemoryHover"));
  hoverLine->setFont(MonospaceFont());
  hoverLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages, 1);
  layout->addWidget(hoverLine);
  tilePicture->installEventFilter(this);
  mapPicture->installEventFilter(this);
  // Connected only after the pages and the hover line exist: adding the first tab already emits
  // currentChanged, and the handler uses hoverLine.
  connect(pages, &QTabWidget::currentChanged, this, [this] {
    hoverLine->clear();
    if (machine) Show(*machine);
  });
}

// The tile under the mouse, named on the line under the pages while the mouse is over a picture.
bool VideoMemoryView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tilePicture || watched == mapPicture) {
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QPoint pixel(at.x() / Zoom, at.y() / Zoom);
      hoverLine->setText(watched == tilePicture ? TileUnder(pixel) : machine ? MapCellUnder(*machine, pixel) : QString());
    } else if (event->type() == QEvent::Leave) {
      hoverLine->clear();
    }
  }
  // The event is only watched, not consumed, so the label still gets it.
  return QWidget::eventFilter(watched, event);
}

void VideoMemoryView::Show(const Machine& m) {
  // Stored before the visibility test, so that the mouse and a page turn have a machine even if
  // nothing was drawn yet.
  machine = &m;
  if (!isVisible()) return;
  // The indexes follow the order in which the constructor adds the tabs; the sprites are the last
  // page.
  switch (pages->currentIndex()) {
    case 0:
      tiles = TilePicture(m);
      tilePicture->setPixmap(Enlarged(tiles));
      break;
    case 1:
      background = BackgroundPicture(m);
      mapPicture->setPixmap(Enlarged(background));
      break;
    default: sprites->Show(m); break;
  }
}

}  // namespace tandra
