#pragma once
// Video memory: the 384 tiles, the background map with the visible 160x144 frame outlined at
// SCX/SCY, and the 40 sprites of OAM as pictures beside their table rows. The line under the
// pages names the tile under the mouse, with its number and address. Only the page on show is
// drawn, and only while it is on screen, so that an open debugger costs the game nothing it does
// not show.

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

class QLabel;
class QTabWidget;

namespace tandra {

struct Machine;
class SpriteSheet;

class VideoMemoryView final : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(VideoMemoryView)

 public:
  // Emulated pixels are drawn this many pixels wide on the tile and background pages.
  static constexpr int Zoom = 2;

  explicit VideoMemoryView(QWidget* parent);
  void Show(const Machine& m);

  // The pictures as last drawn, at one pixel per emulated pixel.
  const QImage& Tiles() const { return tiles; }
  const QImage& Background() const { return background; }
  QTabWidget* Pages() const { return pages; }
  QLabel* TilePage() const { return tilePicture; }
  QLabel* MapPage() const { return mapPicture; }
  SpriteSheet* Sprites() const { return sprites; }
  // The line under the pages: what the mouse is over.
  QLabel* HoverLine() const { return hoverLine; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTabWidget* pages;
  QLabel* tilePicture;
  QLabel* mapPicture;
  SpriteSheet* sprites;
  QLabel* hoverLine;
  const Machine* machine = nullptr;  // the one last shown, for a page turned to between refreshes
  QImage tiles;
  QImage background;
};

// The pictures themselves, built from the machine alone.
QImage TilePicture(const Machine& m);
QImage BackgroundPicture(const Machine& m);

// What is at an emulated pixel of the tile picture ("Tile 1A at 81A0") and of the background
// picture ("Map 9821 (column 1, row 1): tile 1A at 81A0"); empty outside the picture.
QString TileUnder(QPoint pixel);
QString MapCellUnder(const Machine& m, QPoint pixel);

}  // namespace tandra
