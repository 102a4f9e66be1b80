// A Qt program that shows one frameless window of the main window's size, titled and painted as
// measure_window.py looks for, and does nothing else: what Qt itself takes from launch to a
// window on the screen on the measuring machine.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class BareWindow final : public QWidget {
 public:
  BareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Tandra"));
    setFixedSize(233, 386);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xE0, 0xE0, 0xE0)); }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  BareWindow window;
  window.show();
  return QApplication::exec();
}
