#pragma once
// The catalogue's messages put to the given dialogs as the main view shows
// them: one message box each, the details behind its button.
#include "platform/dialogs.h"
#include "recordings/data_dir.h"

inline CatalogueSink ShownIn(Dialogs& dialogs) {
  return [&dialogs](const CatalogueMessage& m) { dialogs.MessageBoxWithDetails(m.text, m.details); };
}
