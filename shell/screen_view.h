#pragma once
// The screen area of the main window. It keeps its own 164 x 148 picture, which
// survives repaints: Clear fills it with the background grey, ShowFrame copies a composed frame
// into it at (1, 1) and repaints just that part. The picture fills the view whatever its size,
// each of its pixels a block of view pixels, so the window can show it enlarged.

#include <QImage>
#include <QWidget>
#include <cstdint>

namespace tandra {

class ScreenView final : public QWidget {
 public:
  static constexpr int AreaWidth = 164;
  static constexpr int AreaHeight = 148;
  static constexpr QRgb Background = 0xE0E0E0;
  static constexpr int FrameLeft = 1;
  static constexpr int FrameTop = 1;
  static constexpr int FrameWidth = 160;
  static constexpr int FrameHeight = 144;

  explicit ScreenView(QWidget* parent);

  void Clear();
  void ShowFrame(const uint32_t* pixels, int width, int height);
  const QImage& Picture() const { return Image; }
  // The emulated screen alone, 160 x 144, as last shown.
  QImage Frame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The part of the view that shows the given part of the picture.
  QRect OnView(const QRect& picturePart) const;

  QImage Image;
};

}  // namespace tandra
