#pragma once
// A map page for tests: answers from what the test sets and keeps every text
// that would have run in the page.
#include <QString>
#include <QStringList>
#include <deque>

#include "recordings/map/map_page_base.h"

class ScriptedMapPage : public MapPageBase {
 public:
  // Set by the test.
  bool online = true;
  bool loaded = true;               // false: RunScript drops every text and gives 1
  std::deque<int> readyAnswers;     // CheckPageReady's answers, front first
  int readyWhenEmpty = 1;           // the answer once readyAnswers is used up

  // Kept for the test.
  QStringList scripts;              // texts run in the page, in order
  QStringList dropped;              // texts given while the page was not loaded
  int readyChecks = 0;              // CheckPageReady calls
  int reloads = 0;                  // reloads CheckPageReady asked for

  int CheckPageReady() override;
  int RunScript(const QString& script) override;
  // A click on the route at a sample index, as the page would report it.
  void ClickRoute(int index) { RouteClicked(index); }

 protected:
  bool IsOnline() const override { return online; }
};
