// Renders the program's scalable icon into the square PNG files an icon theme lists beside it.
// Usage: tandra_icon_png ICON.svg SIDE OUT.png [SIDE OUT.png ...]

#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

// Pairs are rendered in order and the first failure ends the run, so files written before it stay;
// 2 reports bad arguments, 1 a file that fails to read or write.
int main(int argc, char* argv[]) {
  // Whole pairs keep argc even: one pair makes 4, two make 6.
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: %s ICON.svg SIDE OUT.png [SIDE OUT.png ...]\n", argv[0]);
    return 2;
  }
  QSvgRenderer icon(QString::fromLocal8Bit(argv[1]));
  if (!icon.isValid()) {
    std::fprintf(stderr, "%s: cannot read the icon %s\n", argv[0], argv[1]);
    return 1;
  }
  for (int i = 2; i < argc; i += 2) {
    bool isNumber = false;
    const int side = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
    if (!isNumber || side < 1 || side > 1024) {
      std::fprintf(stderr, "%s: %s is no icon size\n", argv[0], argv[i]);
      return 2;
    }
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so whatever the icon leaves unpainted would
    // otherwise be garbage.
    picture.fill(Qt::transparent);
    {
      // The painter's scope closes before the save, so painting has ended by then.
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      icon.render(&painter, QRectF(0, 0, side, side));
    }
    if (!picture.save(QString::fromLocal8Bit(argv[i + 1]), "PNG", 9)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
