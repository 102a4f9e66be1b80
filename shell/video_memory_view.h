#pragma once
// Video memory: the 384 tiles, the background map with the visible 160x144 frame outlined at
// SCX/SCY, and the 40 sprites of OAM. Only the page on show is drawn, and only while it is on
// screen, so that an open debugger costs the game nothing it does not show.

#include <QImage>
#include <QTabWidget>

class QLabel;

namespace tandra {

struct Machine;

class VideoMemoryView final : public QTabWidget {
 public:
  explicit VideoMemoryView(QWidget* parent);
  void Show(const Machine& m);

  // The pictures as last drawn, at one pixel per emulated pixel.
  const QImage& Tiles() const { return tiles; }
  const QImage& Background() const { return background; }

 private:
  QLabel* tilePicture;
  QLabel* mapPicture;
  QLabel* spriteTable;
  const Machine* machine = nullptr;  // the one last shown, for a page turned to between refreshes
  QImage tiles;
  QImage background;
};

// The pictures themselves, built from the machine alone.
QImage TilePicture(const Machine& m);
QImage BackgroundPicture(const Machine& m);
QString SpriteTable(const Machine& m);

}  // namespace tandra
