/*
 * Implements the pane that lists the results of a search over all pages. Start makes a
 * TfrxSearchAll and starts a zero-interval timer. Each timeout runs SearchSlice, which searches
 * one page at a time until about 30 ms pass or the pages run out, then appends the new matches and
 * refreshes the status line. Searching is true only while the timer runs, so stopping the timer is
 * what ends a search, whether it finished or was cancelled. List rows match the entries of Matches
 * one to one, which is how a chosen row turns back into a match.
 */
#include "preview/search_results_panel.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long one slice of the search may keep the window from its events.
constexpr qint64 kSliceMilliseconds = 30;

}  // namespace

TfrxSearchResultsPanel::TfrxSearchResultsPanel(QWidget* Parent)
    : QWidget(Parent),
      FStatus(new QLabel(this)),
      FList(new QListWidget(this)),
      FCancel(new QPushButton(QStringLiteral("Cancelar"), this)),
      FTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("SearchResults"));
  FStatus->setWordWrap(true);
  FList->setObjectName(QStringLiteral("SearchResultsList"));
  FList->setAccessibleName(QStringLiteral("Resultados de la búsqueda"));
  FList->setUniformItemSizes(true);
  auto* close = new QPushButton(QStringLiteral("Cerrar"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FCancel);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(FStatus);
  layout->addWidget(FList, 1);
  layout->addLayout(buttons);
  // A zero interval fires whenever the event loop is idle, so slices run back to back while input
  // and painting still get through between them.
  FTimer->setInterval(0);
  connect(FTimer, &QTimer::timeout, this, [this] { SearchSlice(); });
  connect(FCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  // Closing also forgets the search, so no slice keeps running while the pane is hidden.
  connect(close, &QPushButton::clicked, this, [this] {
    Clear();
    hide();
  });
  const auto choose = [this](QListWidgetItem* Item) {
    const int row = FList->row(Item);
    // The row indexes Matches directly; row is -1 for an item no longer in the list, and the
    // bounds check turns that into no call.
    if (FSearch && OnChosen && row >= 0 && size_t(row) < FSearch->Matches().size())
      OnChosen(FSearch->Matches()[size_t(row)]);
  };
  connect(FList, &QListWidget::itemClicked, this, choose);
  connect(FList, &QListWidget::itemActivated, this, choose);
}

TfrxSearchResultsPanel::~TfrxSearchResultsPanel() = default;

void TfrxSearchResultsPanel::Start(TfrxCustomPreviewPages& Pages, const QString& Text, bool CaseSensitive) {
  // Clear stops any running search first, so two searches never feed the list at once.
  Clear();
  FText = Text;
  FSearch = std::make_unique<TfrxSearchAll>(Pages, Text, CaseSensitive);
  FCancel->setEnabled(true);
  FTimer->start();
  ShowStatus();
}

void TfrxSearchResultsPanel::Cancel() {
  if (!Searching()) return;
  FTimer->stop();
  FCancelled = true;
  FCancel->setEnabled(false);
  ShowStatus();
}

void TfrxSearchResultsPanel::Clear() {
  FTimer->stop();
  FSearch.reset();
  FCancelled = false;
  FList->clear();
  FCancel->setEnabled(false);
  FStatus->clear();
  if (OnResultsChanged) OnResultsChanged();
}

bool TfrxSearchResultsPanel::Searching() const { return FSearch && FTimer->isActive(); }

QString TfrxSearchResultsPanel::StatusText() const { return FStatus->text(); }

void TfrxSearchResultsPanel::SearchSlice() {
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  while (more && clock.elapsed() < kSliceMilliseconds) more = FSearch->SearchPages(1);
  if (!more) {
    FTimer->stop();
    FCancel->setEnabled(false);
  }
  AddNewMatches();
  ShowStatus();
}

void TfrxSearchResultsPanel::AddNewMatches() {
  const std::vector<TfrxSearchMatch>& matches = FSearch->Matches();
  // New matches are those past the list's row count; with none, neither the list nor
  // OnResultsChanged is touched.
  if (size_t(FList->count()) == matches.size()) return;
  // Updates are paused while adding, so a slice with many matches repaints the list once.
  FList->setUpdatesEnabled(false);
  for (size_t i = size_t(FList->count()); i < matches.size(); ++i)
    FList->addItem(QStringLiteral("Pág. %1: %2").arg(QString::number(matches[i].Page + 1), matches[i].Context));
  FList->setUpdatesEnabled(true);
  if (OnResultsChanged) OnResultsChanged();
}

void TfrxSearchResultsPanel::ShowStatus() {
  if (!FSearch) return;
  const qsizetype found = qsizetype(FSearch->Matches().size());
  const QString count = found == 1 ? QStringLiteral("1 coincidencia") : QStringLiteral("%1 coincidencias").arg(found);
  // One pass of arg(): the searched text may itself hold "%1".
  const QString searched = QString::number(FSearch->NextPage());
  const QString pages = QString::number(FSearch->PageCount());
  // Running comes first, then cancelled, then finished with or without matches; NextPage is shown
  // as the number of pages searched so far.
  if (Searching())
    FStatus->setText(QStringLiteral("Buscando \"%1\": %2 de %3 páginas, %4").arg(FText, searched, pages, count));
  else if (FCancelled)
    FStatus->setText(QStringLiteral("Búsqueda cancelada tras %1 de %2 páginas: %3").arg(searched, pages, count));
  else if (found == 0)
    FStatus->setText(QStringLiteral("Texto no encontrado"));
  else
    FStatus->setText(QStringLiteral("\"%1\": %2").arg(FText, count));
}
