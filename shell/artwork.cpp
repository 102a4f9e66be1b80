/*
 * Draws SVG resources into images, either on request or ahead of time on a worker thread. The
 * constructor lists a future for each picture in a table shared under a mutex, then starts the
 * thread that fulfils them in order. A request first looks for a matching entry, removes it and
 * waits for its image; without a match RenderArt draws on the calling thread.
 */
#include "shell/artwork.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <optional>

namespace tandra {

namespace {

bool SameRequest(const ArtRequest& a, const ArtRequest& b) {
  // Colours are compared by their RGBA values, because QColor's own equality also tells apart the
  // same colour held in different colour models.
  return a.Name == b.Name && a.Size == b.Size && a.PixelRatio == b.PixelRatio && a.Background.rgba() == b.Background.rgba();
}

// Drawn into an image of the format a pixmap filled with the background has on the usual displays,
// so that the picture's pixels are those a pixmap painted directly would hold. An image, unlike a
// pixmap, may be painted on any thread.
QImage DrawArt(const ArtRequest& request) {
  // Rounded up so that a fractional ratio cuts nothing off: 33 window pixels at 1.25 are 41.25, so
  // 42 device pixels.
  const QSize devicePixels(static_cast<int>(std::ceil(request.Size.width() * request.PixelRatio)),
                           static_cast<int>(std::ceil(request.Size.height() * request.PixelRatio)));
  QImage picture(devicePixels, request.Background.alpha() == 255 ? QImage::Format_RGB32
                                                                 : QImage::Format_ARGB32_Premultiplied);
  picture.fill(request.Background);
  QSvgRenderer source(QStringLiteral(":/art/%1.svg").arg(request.Name));
  if (source.isValid()) {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    source.render(&painter, QRectF(QPointF(0, 0), QSizeF(devicePixels)));
  }
  // Set only after painting, since the painter above works in device pixels and would otherwise
  // scale by the ratio.
  picture.setDevicePixelRatio(request.PixelRatio);
  return picture;
}

struct Prepared {
  ArtRequest Request;
  std::shared_future<QImage> Picture;
};

// The pictures of the living ArtInAdvance not yet taken.
std::mutex PreparedLock;
std::vector<Prepared> PreparedArt;

}  // namespace

std::optional<QImage> TakeDrawnAhead(const ArtRequest& request) {
  std::shared_future<QImage> picture;
  {
    const std::lock_guard<std::mutex> lock(PreparedLock);
    const auto found = std::find_if(PreparedArt.begin(), PreparedArt.end(),
                                    [&request](const Prepared& prepared) { return SameRequest(prepared.Request, request); });
    if (found == PreparedArt.end()) return std::nullopt;
    picture = found->Picture;
    // An entry is handed out once; a second identical request finds the next equal entry or none.
    PreparedArt.erase(found);
  }
  // The wait comes after the lock is released, so other requests are not held up by an unfinished
  // drawing.
  return picture.get();
}

QPixmap RenderArt(const QString& name, QSize size, qreal pixelRatio, QColor background) {
  const ArtRequest request{name, size, pixelRatio, background};
  const std::optional<QImage> drawnAhead = TakeDrawnAhead(request);
  QPixmap picture = QPixmap::fromImage(drawnAhead ? *drawnAhead : DrawArt(request));
  picture.setDevicePixelRatio(pixelRatio);
  return picture;
}

ArtInAdvance::ArtInAdvance(std::vector<DrawingAhead> pictures) {
  std::vector<std::promise<QImage>> promises(pictures.size());
  {
    // All entries are listed before the thread starts, so a request made right after construction
    // finds its picture and waits for it.
    const std::lock_guard<std::mutex> lock(PreparedLock);
    for (size_t i = 0; i < pictures.size(); ++i) {
      PreparedArt.push_back({pictures[i].Request, promises[i].get_future().share()});
    }
  }
  Drawing = std::thread([pictures = std::move(pictures), promises = std::move(promises)]() mutable {
    for (size_t i = 0; i < pictures.size(); ++i) {
      promises[i].set_value(pictures[i].Draw ? pictures[i].Draw() : DrawArt(pictures[i].Request));
    }
  });
}

int ArtInAdvance::Untaken() const {
  const std::lock_guard<std::mutex> lock(PreparedLock);
  return static_cast<int>(PreparedArt.size());
}

ArtInAdvance::~ArtInAdvance() {
  // Joining first lets every promise be fulfilled before the untaken entries are dropped.
  Drawing.join();
  const std::lock_guard<std::mutex> lock(PreparedLock);
  PreparedArt.clear();
}

}  // namespace tandra
