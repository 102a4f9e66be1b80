#pragma once
// The 40 sprites of the sprite table, each drawn as the frame draws it (8x8, or 8x16 when LCDC
// bit 2 is set, with its flips, in the four greys, colour 0 see-through) beside its row of the
// table: position, tile, attributes.

#include <QImage>
#include <QWidget>

namespace tandra {

struct Machine;

// Sprite number sprite (0..39) as a picture, 8 pixels wide and 8 or 16 high, colour 0 transparent.
QImage SpritePicture(const Machine& m, int sprite);
// Its row of the table, and the table's heading.
QString SpriteRow(const Machine& m, int sprite);
QString SpriteHeading();

class SpriteSheet final : public QWidget {
 public:
  static constexpr int Sprites = 40;
  static constexpr int Zoom = 2;

  explicit SpriteSheet(QWidget* parent);
  void Show(const Machine& m);
  // Where sprite's picture is drawn, 8 x 16 emulated pixels at Zoom, its top left the sprite's.
  QRect PictureOf(int sprite) const;
  // The table as text, the heading first.
  QString Text() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int RowHeight() const;
  int TextLeft() const;
  QImage pictures[Sprites];
  QString rows[Sprites];
};

}  // namespace tandra
