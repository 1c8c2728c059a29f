// Hotkey fields as QKeySequenceEdits holding one key combination, translated to and from a
// virtual-key code (letters, digits, F1-F24) and HotKeyModifier bits; other keys clear the field.
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/WindowsNumbers.h"
#include "ui/ComCtrls.h"
#include "widgetset/qt/ControlPeer.h"

namespace widgetset::qt {

namespace {

uint32_t VirtualKeyOf(Qt::Key key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<uint32_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VkF1 + static_cast<uint32_t>(key - Qt::Key_F1);
  return 0;
}

uint32_t HotKeyOf(const QKeySequence& sequence) {
  // The last combination pressed: the field keeps recording after the first.
  if (sequence.isEmpty()) return 0;
  const QKeyCombination combination = sequence[sequence.count() - 1];
  const uint32_t key = VirtualKeyOf(combination.key());
  if (key == 0) return 0;
  const Qt::KeyboardModifiers held = combination.keyboardModifiers();
  uint32_t modifiers = 0;
  if (held & Qt::AltModifier) modifiers |= HotKeyModifier::Alt;
  if (held & Qt::ControlModifier) modifiers |= HotKeyModifier::Ctrl;
  if (held & Qt::ShiftModifier) modifiers |= HotKeyModifier::Shift;
  if (held & Qt::MetaModifier) modifiers |= HotKeyModifier::Win;
  return modifiers << 16 | key;
}

QKeySequence SequenceOf(uint32_t hotkey) {
  const uint32_t key = hotkey & 0xFFFF, modifiers = hotkey >> 16;
  if (key == 0) return {};
  const Qt::Key qtKey = key >= VkF1 && key <= VkF24 ? Qt::Key(Qt::Key_F1 + (key - VkF1)) : Qt::Key(key);
  Qt::KeyboardModifiers held;
  if (modifiers & HotKeyModifier::Alt) held |= Qt::AltModifier;
  if (modifiers & HotKeyModifier::Ctrl) held |= Qt::ControlModifier;
  if (modifiers & HotKeyModifier::Shift) held |= Qt::ShiftModifier;
  if (modifiers & HotKeyModifier::Win) held |= Qt::MetaModifier;
  return QKeySequence(QKeyCombination(held, qtKey));
}

class THotKeyPeer : public TControlPeer, public IHotKeyPeer {
public:
  THotKeyPeer(THotKey& control, QWidget* parent) : TControlPeer(control, new QKeySequenceEdit(parent), QPalette::Base) {
    auto* edit = As<QKeySequenceEdit>();
    // Its own prompt is in English; an empty field has no hotkey.
    if (auto* line = edit->findChild<QLineEdit*>()) line->setPlaceholderText(QStringLiteral("无"));
    QObject::connect(edit, &QKeySequenceEdit::keySequenceChanged, [this, &control](const QKeySequence& sequence) {
      const uint32_t hotkey = HotKeyOf(sequence);
      // One combination, and only one the desktop can grab: the field shows what is kept.
      SetHotKey(hotkey);
      control.UserChanged(hotkey);
    });
  }

  void SetHotKey(uint32_t hotkey) override {
    auto* edit = As<QKeySequenceEdit>();
    if (!edit) return;
    const QSignalBlocker blocker(edit);
    edit->setKeySequence(SequenceOf(hotkey));
  }
};

}  // namespace

std::unique_ptr<IPeer> MakeHotKeyPeer(TComponent& control, IControlPeer* parent) {
  return std::make_unique<THotKeyPeer>(static_cast<THotKey&>(control), ParentWidget(parent));
}

}  // namespace widgetset::qt
