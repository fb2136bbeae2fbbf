/*
 * Records the request even for a row out of range, then makes a valid row the single selection and
 * scrolls to it.
 */
#include "app/view/view_routes.h"

#include "recordings/recording_list.h"

int SelectOnlyPlayback::OpenRecording(int row) {
  ++openRequests;
  lastRow = row;
  if (row < 0 || row >= list.RowCount()) return 0;
  for (int r = list.NextSelectedRow(); r >= 0; r = list.NextSelectedRow(r + 1)) list.SetRowSelected(r, false);
  list.SetRowSelected(row, true);
  list.SetSelectionMark(row);
  list.EnsureRowVisible(row);
  list.Repaint();
  return 0;
}
