#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "preview/preview_search_all.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

// The pane beside the pages that lists every match of "Buscar todo": the
// page and the text around each, streaming in while the pages are searched
// (a few at a time between the window's events), with Cancel; choosing an
// entry hands it to OnChosen.
class TfrxSearchResultsPanel final : public QWidget {
 public:
  explicit TfrxSearchResultsPanel(QWidget* Parent = nullptr);
  ~TfrxSearchResultsPanel() override;

  // Starts searching Pages for Text, forgetting the results so far.
  void Start(TfrxCustomPreviewPages& Pages, const QString& Text, bool CaseSensitive);
  void Cancel();
  // Forgets the results (the pages changed).
  void Clear();
  bool Searching() const;
  // The results so far; null before the first search.
  const TfrxSearchAll* Search() const { return FSearch.get(); }
  QListWidget* List() const { return FList; }
  QString StatusText() const;

  std::function<void(const TfrxSearchMatch& Match)> OnChosen;
  // New matches were found, or the results were forgotten.
  std::function<void()> OnResultsChanged;

 private:
  void SearchSlice();
  void AddNewMatches();
  void ShowStatus();

  std::unique_ptr<TfrxSearchAll> FSearch;
  QString FText;
  bool FCancelled = false;
  QLabel* FStatus;
  QListWidget* FList;
  QPushButton* FCancel;
  QTimer* FTimer;
};
