/*
 * Lets the user change a copy of the key map, which a caller reads back through Keys(). A click on
 * a key button calls Await, which puts an event filter on the whole application; the filter hands
 * key presses to TakeKey, which stores or refuses them. The filter is installed exactly while
 * Waiting holds an input, so both must change together, through Await and StopWaiting.
 */
#include "shell/controls_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tandra {

ControlsDialog::ControlsDialog(const KeyMap& keys, bool gamepadSwapsAB, QWidget* owner)
    : QDialog(owner), Chosen(keys) {
  setWindowTitle(tr("Controls"));
  setObjectName(QStringLiteral("controlsDialog"));
  auto* grid = new QGridLayout;
  // The input's number is its grid row and its index in both KeyButtons and Chosen, so the
  // JoypadInput values must run from 0 to JoypadInputCount - 1.
  for (int i = 0; i < JoypadInputCount; ++i) {
    const auto input = static_cast<JoypadInput>(i);
    grid->addWidget(new QLabel(JoypadInputName(input), this), i, 0);
    QPushButton* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("key") + JoypadInputName(input));
    // Push buttons in a dialog are auto-default, and Enter would click a key button that has the
    // focus instead of OK.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, input] { Await(input); });
    grid->addWidget(button, i, 1);
    KeyButtons[i] = button;
  }
  Message = new QLabel(this);
  Message->setObjectName(QStringLiteral("controlsMessage"));
  Message->setWordWrap(true);
  SwapBox = new QCheckBox(tr("Gamepad: south button is B, east button is A"), this);
  SwapBox->setObjectName(QStringLiteral("swapAB"));
  SwapBox->setChecked(gamepadSwapsAB);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* restore = buttons->addButton(tr("Restore Defaults"), QDialogButtonBox::ResetRole);
  restore->setObjectName(QStringLiteral("restoreDefaults"));
  restore->setAutoDefault(false);
  // A button of ResetRole triggers neither accepted nor rejected, so it needs a connection of its
  // own and leaves the dialog open.
  connect(restore, &QPushButton::clicked, this, &ControlsDialog::RestoreDefaults);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(SwapBox);
  layout->addWidget(Message);
  layout->addWidget(buttons);
  ShowKeys();
}

bool ControlsDialog::GamepadSwapsAB() const { return SwapBox->isChecked(); }

void ControlsDialog::ShowKeys() {
  for (int i = 0; i < JoypadInputCount; ++i) {
    const bool waiting = Waiting && static_cast<int>(*Waiting) == i;
    KeyButtons[i]->setText(waiting ? tr("Press a key...") : KeyName(Chosen[i]));
  }
}

// While a key is awaited every key typed anywhere in the dialog comes here, Space and Enter
// included, which would otherwise click a button.
void ControlsDialog::Await(JoypadInput input) {
  // A click on another input's button during a wait only moves the wait, as the filter is already
  // in place. The test must come before Waiting is set.
  if (!Waiting) QCoreApplication::instance()->installEventFilter(this);
  Waiting = input;
  Message->clear();
  ShowKeys();
}

void ControlsDialog::StopWaiting() {
  QCoreApplication::instance()->removeEventFilter(this);
  Waiting.reset();
  ShowKeys();
}

// A refusal leaves the wait running, so another key can be tried at once. Escape gives false too
// but ends the wait; Awaiting() tells the two apart.
bool ControlsDialog::TakeKey(int qtKey) {
  if (!Waiting) return false;
  if (qtKey == Qt::Key_Escape) {
    Message->clear();
    StopWaiting();
    return false;
  }
  const int index = static_cast<int>(*Waiting);
  if (const QString reason = ReservedKeyReason(qtKey); !reason.isEmpty()) {
    Message->setText(reason);
    return false;
  }
  // Pressing the key the input already has is no conflict: it is stored again and ends the wait.
  if (const std::optional<JoypadInput> owner = JoypadInputForKey(Chosen, qtKey); owner && *owner != *Waiting) {
    Message->setText(tr("%1 is already the key of %2.").arg(KeyName(qtKey), JoypadInputName(*owner)));
    return false;
  }
  // The keypad's Enter is stored as Return, so the map holds one code for both keys.
  Chosen[index] = qtKey == Qt::Key_Enter ? Qt::Key_Return : qtKey;
  Message->clear();
  StopWaiting();
  return true;
}

// Only the keys go back to their defaults; the gamepad box stays as it is. StopWaiting refreshes
// the buttons itself, hence the two branches.
void ControlsDialog::RestoreDefaults() {
  Chosen = DefaultKeyMap();
  Message->clear();
  if (Waiting) {
    StopWaiting();
  } else {
    ShowKeys();
  }
}

bool ControlsDialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees the events of every object in the application, so keys for other windows must
  // pass through untouched.
  const bool mine = widget && widget->window() == this;
  // Qt sends ShortcutOverride ahead of the key press; accepting it keeps the key from firing a
  // shortcut. TakeKey runs for the press alone, or one key would be handled twice.
  if (Waiting && mine && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Repeats of a held key are swallowed without being offered, so the key is not tried again and
    // again.
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) TakeKey(key->key());
    event->accept();
    return true;
  }
  // After a refused key the wait goes on, and its release is swallowed like its press.
  if (Waiting && mine && type == QEvent::KeyRelease) return true;
  return QDialog::eventFilter(watched, event);
}

}  // namespace tandra
