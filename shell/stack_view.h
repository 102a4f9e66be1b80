#pragma once
// The stack: the words from SP upwards, the one at SP first.

#include <QLabel>

namespace tandra {

struct Machine;

class StackView final : public QLabel {
 public:
  static constexpr int Words = 8;
  explicit StackView(QWidget* parent);
  void Show(const Machine& m);
};

}  // namespace tandra
