#pragma once
// The box shown while the program starts: a picture of the handheld, the
// program's name and its notices.

#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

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

  SplashBox();

  // The texts with the fonts they are drawn in, each already made to fit its box.
  const std::vector<PlacedText>& Texts() const { return Texts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<PlacedText> Texts_;
  QPixmap Handheld;  // 175 x 200, drawn for the display's pixel ratio
};

}  // namespace tandra
