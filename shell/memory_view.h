#pragma once
// Memory, browsed and edited: an address box (hex, decimal after "#", a bank:address or a label;
// debug::ParseBoxAddress) that sends the grid there,
// a search box for a sequence of bytes, and the grid itself (memory_grid.h), drawn again at every
// refresh so that it follows the game's writes. The owner does what the boxes ask of the machine.

#include <QCoreApplication>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "debug/address_text.h"
#include "debug/bank_view.h"

class QLineEdit;

namespace tandra {

struct Machine;
class MemoryGrid;
namespace debug {
struct Debugger;
}

class MemoryView final : public QWidget {
  Q_DECLARE_TR_FUNCTIONS(MemoryView)

 public:
  explicit MemoryView(QWidget* parent);
  // Reads the typed address when it was changed; redraws only while the view is on screen.
  void Show(const Machine& m, const debug::Debugger& debugger);
  int32_t Start() const;
  // The ROM bank the rows at 0x4000-0x7FFF show, as typed; debug::BoxAddress::NoBank: the one mapped.
  int32_t Bank() const { return bank; }
  // Reads the typed text as the new start; false, keeping the start, when it is no address.
  bool Follow(const debug::Debugger& debugger);
  QString Typed() const;
  QString SearchText() const;
  MemoryGrid* Grid() const { return grid; }
  // Puts the text in the address box, to be followed as if typed.
  void SetTyped(const QString& text);
  // Told when Enter is pressed in the address box; the owner follows the text and shows it.
  std::function<void()> Entered;
  // Told when Enter is pressed in the search box; the owner looks for the next match.
  std::function<void()> SearchEntered;

 private:
  QLineEdit* addressEntry;
  QLineEdit* searchEntry;
  MemoryGrid* grid;
  bool entryRead = true;
  int32_t bank = debug::BoxAddress::NoBank;
  debug::BankView bankView;
};

}  // namespace tandra
