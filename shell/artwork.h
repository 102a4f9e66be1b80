#pragma once
// The pictures of the skin, drawn from the SVG sources built into the program, and pictures drawn
// ahead of their first use while the program starts.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace tandra {

// What RenderArt draws a picture over unless told otherwise: the grey of the skin's surround.
inline const QColor ArtBackground(0xC0, 0xC0, 0xC0);

// The picture art/<name>.svg at the given size in window pixels, drawn at the display's pixel
// ratio (pixelRatio device pixels to a window pixel) so that it is as sharp as the display,
// over the given background (Qt::transparent keeps the artwork's own transparency). A picture
// missing from the build comes out as a plain block of the background, so the window still works.
// A picture drawn ahead for the same arguments (ArtInAdvance) is taken instead of drawing it again.
QPixmap RenderArt(const QString& name, QSize size, qreal pixelRatio = 1, QColor background = ArtBackground);

// A picture as RenderArt's arguments name it, or a picture of a window's own under a name that
// is no artwork's.
struct ArtRequest {
  QString Name;
  QSize Size;
  qreal PixelRatio = 1;
  QColor Background = ArtBackground;
};

// One picture to draw ahead: RenderArt's for the request when Draw is empty, else what Draw gives.
// Draw runs on the drawing thread, so it may use only what it holds, and it must not ask for a
// picture drawn ahead.
struct DrawingAhead {
  ArtRequest Request;
  std::function<QImage()> Draw;
};

// Pictures drawn ahead of their first use, one after the other on a thread of their own, while
// the program goes on with the rest of its start-up. While this lives, a picture drawn here is
// taken by the first request that matches its own (RenderArt, TakeDrawnAhead), waited for when it
// is not finished; requests that match none are drawn as usual. The pictures are drawn in the
// order given, on one thread, as the program would draw them on its own thread: text comes out
// the same only when drawn after the same texts. At most one lives at a time, and it must end
// before the application object does: its end waits for the picture being drawn.
class ArtInAdvance final {
 public:
  explicit ArtInAdvance(std::vector<DrawingAhead> pictures);
  ~ArtInAdvance();
  ArtInAdvance(const ArtInAdvance&) = delete;
  ArtInAdvance& operator=(const ArtInAdvance&) = delete;
  // How many of the pictures have not been taken yet.
  int Untaken() const;

 private:
  std::thread Drawing;
};

// The picture drawn ahead for this request, waited for; none when no picture drawn ahead matches
// it or it was taken already.
std::optional<QImage> TakeDrawnAhead(const ArtRequest& request);

}  // namespace tandra
