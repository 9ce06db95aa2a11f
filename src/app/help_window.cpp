/*
 * Keeps at most one help window, held in a guarded pointer that empties when the window is closed
 * and deleted. ShowTopic makes it on demand, places it under the window that asked, and navigates.
 * The contents list and the search results both store a page file under Qt::UserRole and open it
 * through frxGuideUrl. Search reads and folds every page's plain text again on each query.
 */
#include "app/help_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/help_guide.h"

namespace {

QPointer<THelpWindow>& TheWindow() {
  // QPointer turns null once the window is deleted, which WA_DeleteOnClose does on close, so the
  // next ShowTopic builds a new one.
  static QPointer<THelpWindow> window;
  return window;
}

// Text to compare: lower case, without accents, so that "configuracion"
// finds "Configuración".
QString Folded(const QString& Text) {
  QString folded;
  // Decomposition form D splits "ó" into "o" and a combining accent; the accent, a non-spacing
  // mark, is dropped.
  for (const QChar c : Text.normalized(QString::NormalizationForm_D))
    if (c.category() != QChar::Mark_NonSpacing) folded += c.toLower();
  return folded;
}

QString PlainText(const QString& File) {
  QFile page(QStringLiteral(":/guia/") + File);
  QTextDocument document;
  // An unreadable page leaves the document empty, so it matches no word.
  if (page.open(QIODevice::ReadOnly)) document.setHtml(QString::fromUtf8(page.readAll()));
  return document.toPlainText();
}

}  // namespace

THelpWindow* THelpWindow::Current() { return TheWindow(); }

THelpWindow* THelpWindow::ShowTopic(const QString& Topic, QWidget* Over) {
  QPointer<THelpWindow>& window = TheWindow();
  if (!window) window = new THelpWindow;
  // A window belonging to the window it is shown over is not blocked by it
  // when that one is modal; it goes when its owner goes.
  QWidget* owner = Over ? Over->window() : nullptr;
  // Skipped when F1 comes from the help window itself, since it cannot be its own parent, and when
  // it already has this owner. A null Over makes it a top-level window again.
  if (owner != window && window->parentWidget() != owner) {
    // setParent hides the widget and may move it, so the geometry is kept and the show below is
    // needed.
    const QRect place = window->geometry();
    window->setParent(owner, Qt::Window);
    window->setGeometry(place);
  }
  window->FBrowser->setSource(frxGuideUrl(Topic));
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

THelpWindow::THelpWindow() {
  setWindowTitle(QStringLiteral("Ayuda de Visor de Informes Folioforge"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(900, 640);

  FBrowser = new QTextBrowser;
  FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
  FBrowser->setOpenExternalLinks(true);

  FContents = new QListWidget;
  FContents->setObjectName(QStringLiteral("HelpContents"));
  for (const THelpPage& page : frxGuidePages()) {
    auto* item = new QListWidgetItem(page.Title, FContents);
    // The file is what the item opens; the title is only shown.
    item->setData(Qt::UserRole, page.File);
  }
  connect(FContents, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { FBrowser->setSource(frxGuideUrl(item->data(Qt::UserRole).toString())); });
  // Forwarding clicks means one click opens a page, not only the platform's activation gesture.
  connect(FContents, &QListWidget::itemClicked, FContents, &QListWidget::itemActivated);

  FSearch = new QLineEdit;
  FSearch->setObjectName(QStringLiteral("HelpSearch"));
  FSearch->setPlaceholderText(QStringLiteral("Palabras a buscar"));
  FSearch->setClearButtonEnabled(true);
  // Searching runs on Enter only, not while typing.
  connect(FSearch, &QLineEdit::returnPressed, this, [this] { Search(FSearch->text()); });
  FResults = new QListWidget;
  FResults->setObjectName(QStringLiteral("HelpResults"));
  // Fires for mouse picks and arrow keys alike, and with -1 when the list is cleared.
  connect(FResults, &QListWidget::currentRowChanged, this, &THelpWindow::ShowResult);
  auto* searchTab = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchTab);
  searchLayout->addWidget(FSearch);
  searchLayout->addWidget(FResults);

  auto* tabs = new QTabWidget;
  tabs->addTab(FContents, QStringLiteral("&Contenido"));
  tabs->addTab(searchTab, QStringLiteral("&Buscar"));

  auto* back = new QPushButton(QStringLiteral("&Atrás"));
  back->setEnabled(false);
  connect(back, &QPushButton::clicked, FBrowser, &QTextBrowser::backward);
  connect(FBrowser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  auto* forward = new QPushButton(QStringLiteral("A&delante"));
  forward->setEnabled(false);
  connect(forward, &QPushButton::clicked, FBrowser, &QTextBrowser::forward);
  connect(FBrowser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  auto* home = new QPushButton(QStringLiteral("&Inicio"));
  connect(home, &QPushButton::clicked, this,
          [this] { FBrowser->setSource(frxGuideUrl(QStringLiteral("index.html"))); });
  FInBrowser = new QCheckBox(QStringLiteral("Abrir la ayuda en el &navegador la próxima vez"));
  FInBrowser->setObjectName(QStringLiteral("HelpInBrowser"));
  FInBrowser->setChecked(frxHelpInBrowser());
  connect(FInBrowser, &QCheckBox::toggled, this, [](bool on) { frxSetHelpInBrowser(on); });

  auto* bar = new QHBoxLayout;
  bar->addWidget(back);
  bar->addWidget(forward);
  bar->addWidget(home);
  bar->addStretch(1);
  bar->addWidget(FInBrowser);
  auto* splitter = new QSplitter;
  splitter->addWidget(tabs);
  splitter->addWidget(FBrowser);
  // Extra width goes to the browser, not the tabs.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 660});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(splitter, 1);
}

void THelpWindow::Search(const QString& Text) {
  FResults->clear();
  const QStringList words = Folded(Text).split(' ', Qt::SkipEmptyParts);
  // Text that is blank or only spaces clears the results and lists nothing, not even the no-match
  // line.
  if (words.isEmpty()) return;
  for (const THelpPage& page : frxGuidePages()) {
    const QString text = Folded(PlainText(page.File));
    // These are plain substring tests: every word must occur somewhere in the page, so "imp"
    // matches "imprimir".
    if (std::all_of(words.begin(), words.end(), [&](const QString& word) { return text.contains(word); })) {
      auto* item = new QListWidgetItem(page.Title, FResults);
      item->setData(Qt::UserRole, page.File);
    }
  }
  // This line has no UserRole data, which ShowResult checks in order to ignore it.
  if (FResults->count() == 0) new QListWidgetItem(QStringLiteral("Ninguna página contiene estas palabras"), FResults);
}

void THelpWindow::ShowResult(int Row) {
  const QListWidgetItem* item = FResults->item(Row);
  // Row -1 gives no item, and the no-match line gives no file.
  if (!item || item->data(Qt::UserRole).isNull()) return;
  FBrowser->setSource(frxGuideUrl(item->data(Qt::UserRole).toString()));
  // The first place of the first word, when it is written as typed.
  const QString first = FSearch->text().split(' ', Qt::SkipEmptyParts).value(0);
  if (!first.isEmpty()) FBrowser->find(first);
}
