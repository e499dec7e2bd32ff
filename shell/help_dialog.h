// Ayuda > "Métodos": a page for each method (what it does, its steps, its
// tests, a small picture before and after), in the language the window
// speaks, shown in the program itself.
#pragma once

#include <QDialog>

class QListWidget;
class QTextBrowser;

namespace ostrelo {

class CHelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CHelpDialog(QWidget* parent = nullptr);
  // Shows the page of method `index` in the list (the Método menu's order).
  void ShowPage(int index);
  QListWidget* Pages() const { return m_pages; }
  QTextBrowser* Page() const { return m_page; }

 private:
  QListWidget* m_pages = nullptr;
  QTextBrowser* m_page = nullptr;
};

}  // namespace ostrelo
