// Keys typed into a text box belong to the box: no menu shortcut takes them
// (Ctrl+A selects the box's text rather than open a file). Function keys and
// Escape still reach the window, so F3 steps the run from anywhere.
#pragma once

#include <QObject>

namespace ostrelo {

class CTextBoxKeys : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the filter on the application for as long as `owner` lives.
void KeepKeysInTextBoxes(QObject* owner);

}  // namespace ostrelo
