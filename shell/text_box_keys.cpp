/*
 * An application-wide event filter answers the ShortcutOverride event that Qt sends before it
 * matches a key to a shortcut. Accepting it for an enabled text box makes Qt deliver the key as
 * typing.
 */
#include "shell/text_box_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ostrelo {
namespace {

bool IsTextBox(const QObject* object) {
  return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object) ||
         qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

bool ReachesTheWindow(int key) { return (key >= Qt::Key_F1 && key <= Qt::Key_F35) || key == Qt::Key_Escape; }

}  // namespace

// Accepting the override hands the key to the box as an ordinary key press.
bool CTextBoxKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride && IsTextBox(watched)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const auto* box = static_cast<const QWidget*>(watched);
    // A disabled box cannot use the key, so shortcuts keep it. Returning true below also stops the
    // event from reaching the box.
    if (box->isEnabled() && !ReachesTheWindow(key->key())) {
      key->accept();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// Needs the application object to exist already, since qApp is null before that.
void KeepKeysInTextBoxes(QObject* owner) { qApp->installEventFilter(new CTextBoxKeys(owner)); }

}  // namespace ostrelo
