#pragma once
// The screen area of the main window. It keeps its own 164 x 148 picture, which
// survives repaints: Clear fills it with the background grey, ShowFrame copies a composed frame
// into it at (1, 1) and repaints just that part.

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

  explicit ScreenView(QWidget* parent);

  void Clear();
  void ShowFrame(const uint32_t* pixels, int width, int height);
  const QImage& Picture() const { return Image; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage Image;
};

}  // namespace tandra
