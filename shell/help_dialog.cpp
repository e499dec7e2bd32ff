// The pages live in the program's resources (res/help/), one HTML file per
// method and language, named by the method's name in ostrelo-batch.
#include "shell/help_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <array>

#include "i18n/language.h"
#include "shell/window_placement.h"

// Resources compiled into a static library are linked only when referenced,
// and the macro that references them must live outside any namespace.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace ostrelo {
namespace {

// Both strings are literals: the resource's base name, and the Spanish title as the key for its
// translation.
struct HelpPage {
  const char* file;
  const char* title;
};

// Row k of the list shows entry k, so the order here is the one ShowPage's index refers to. The
// size is fixed: with an entry removed and the 7 kept, the last one would hold null strings.
constexpr std::array<HelpPage, 7> kHelpPages = {{
    {"stentiford", QT_TRANSLATE_NOOP("ostrelo::CHelpDialog", "Stentiford")},
    {"axis-cityblock", QT_TRANSLATE_NOOP("ostrelo::CHelpDialog", "Eje central 4-vecindad")},
    {"axis-chessboard", QT_TRANSLATE_NOOP("ostrelo::CHelpDialog", "Eje central 8-vecindad")},
    {"axis-euclidean", QT_TRANSLATE_NOOP("ostrelo::CHelpDialog", "Eje central euclídeo")},
    {"zhang-suen", QT_TRANSLATE_NOOP("ostrelo::CHelpDialog", "Zhang Suen")},
    {"guo-hall", QT_TRANSLATE_NOOP("ostrelo::CHelpDialog", "Guo-Hall")},
    {"morphological", QT_TRANSLATE_NOOP("ostrelo::CHelpDialog", "Esqueleto morfológico")},
}};

// With the language code "es", the page "guo-hall" is read from ":/help/es/guo-hall.html". A page
// missing in that language gives a message in its place, with no fallback to another language.
QString PageText(const HelpPage& page) {
  QFile file(QStringLiteral(":/help/%1/%2.html")
                 .arg(QLatin1String(CodeOf(InstalledLanguage())), QLatin1String(page.file)));
  if (!file.open(QIODevice::ReadOnly)) return CHelpDialog::tr("No se encuentra esta página de ayuda.");
  return QString::fromUtf8(file.readAll());
}

}  // namespace

CHelpDialog::CHelpDialog(QWidget* parent) : QDialog(parent) {
  // Must come before the first page is read, which happens at the end of this constructor.
  InitHelpResources();
  setWindowTitle(tr("Ayuda: los métodos"));
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  m_pages = new QListWidget(this);
  for (const HelpPage& page : kHelpPages) m_pages->addItem(tr(page.title));
  // Measured once the titles are in, since the hint follows the widest item; the rest of the width
  // goes to the page.
  m_pages->setMaximumWidth(m_pages->sizeHintForColumn(0) + 24);
  m_page = new QTextBrowser(this);
  // A click on a link leaves the page as it is, so the browser cannot drift from the row chosen in
  // the list.
  m_page->setOpenLinks(false);
  body->addWidget(m_pages);
  body->addWidget(m_page, 1);
  layout->addLayout(body, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  connect(m_pages, &QListWidget::currentRowChanged, this, &CHelpDialog::ShowPage);
  // Connected first, so moving from no row to row 0 signals the change and loads the first page.
  m_pages->setCurrentRow(0);
  ResizeWithinScreen(*this, QSize(720, 560));
}

void CHelpDialog::ShowPage(int index) {
  // The list reports -1 when no row is current; the page then stays as it was.
  if (index < 0 || index >= static_cast<int>(kHelpPages.size())) return;
  // Called from outside, this moves the list too, and its signal enters ShowPage again. The row
  // matches by then, so it goes no deeper and the page is merely set twice.
  if (m_pages->currentRow() != index) m_pages->setCurrentRow(index);
  m_page->setHtml(PageText(kHelpPages[static_cast<std::size_t>(index)]));
}

}  // namespace ostrelo
