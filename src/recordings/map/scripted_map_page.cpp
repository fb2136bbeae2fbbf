#include "recordings/map/scripted_map_page.h"

int ScriptedMapPage::CheckPageReady() {
  ++readyChecks;
  int answer = readyWhenEmpty;
  if (!readyAnswers.empty()) {
    answer = readyAnswers.front();
    readyAnswers.pop_front();
  }
  if (answer != 1) {
    ++reloads;
    return -1;
  }
  return 1;
}

int ScriptedMapPage::RunScript(const QString& script) {
  if (!loaded) {
    dropped << script;
    return 1;
  }
  scripts << script;
  return 0;
}
