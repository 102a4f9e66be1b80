#pragma once
// The box shown while the program starts: a picture of the handheld, the
// program's name and its notices.

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "shell/artwork.h"

namespace tandra {

// One text of a box, set into its rectangle with the given alignment and wrap flags.
struct PlacedText {
  QString Text;
  QRect Box;
  QFont Font;
  int Flags;
  QPalette::ColorRole Colour;
};

class SplashBox final : public QWidget {
 public:
  static constexpr int ClientWidth = 409;
  static constexpr int ClientHeight = 248;
  // The picture of the handheld, in window pixels.
  static constexpr QSize PictureSize{175, 200};

  SplashBox();

  // The texts with the fonts they are drawn in, each made to fit its box (when first asked for).
  const std::vector<PlacedText>& Texts() const;
  // Whether it has been painted since it was last shown.
  bool Painted() const { return Painted_; }
  // The whole box as it paints itself at the given pixel ratio, to be drawn ahead on another
  // thread (ArtInAdvance); its paint takes it when its pixel ratio and background are the same.
  DrawingAhead PictureAhead(qreal pixelRatio) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  mutable std::optional<std::vector<PlacedText>> Texts_;
  QPixmap Picture;  // the whole box, drawn for the display's pixel ratio
  bool Painted_ = false;
};

}  // namespace tandra
