#pragma once
// Memory as hex and characters from an address the user types (hex, decimal or a label), shown
// as it is at every refresh so that it follows the game's writes.

#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;

namespace tandra {

struct Machine;
namespace debug {
struct Debugger;
}

class MemoryView final : public QWidget {
 public:
  static constexpr int Rows = 8;
  static constexpr int BytesPerRow = 16;

  explicit MemoryView(QWidget* parent);
  // Reads the typed address when it was changed; redraws only while the view is on screen.
  void Show(const Machine& m, const debug::Debugger& debugger);
  int32_t Start() const { return start; }
  // Reads the typed text as the new start; false, keeping the start, when it is no address.
  bool Follow(const debug::Debugger& debugger);
  QString Typed() const;
  // Puts the text in the address box, to be followed as if typed.
  void SetTyped(const QString& text);
  // Told when Enter is pressed in the address box; the owner follows the text and shows it.
  std::function<void()> Entered;

 private:
  QLineEdit* addressEntry;
  QLabel* dump;
  int32_t start = 0xC000;
  bool entryRead = true;
};

}  // namespace tandra
