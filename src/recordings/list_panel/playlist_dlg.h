#pragma once
// The recording list panel: the four-column list of the catalogue's
// recordings and a bar with the add (menu), delete and close buttons. A
// docked panel under the frame's left end. It holds no recording data: the
// catalogue writes the rows and the main view acts on them.
#include <QRect>
#include <cstdint>

#include "recordings/docking/slide_son.h"
#include "recordings/list_panel/list_panel_layout.h"
#include "recordings/list_panel/list_trips.h"
#include "recordings/list_panel/skin_recording_list.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/controls/static_ex.h"
#include "skin/local_strings.h"

class DataDirStruct;
class ResStorage;
class QMenu;
class QToolButton;

// What the panel asks of the main view.
class IPlaylistOwner {
 public:
  virtual ~IPlaylistOwner() = default;
  virtual WindowHandle ViewHandle() const = 0;
  virtual int OpenRecording(int row) = 0;
  virtual void DeleteSelected() = 0;
  // The close button hid the panel: the view shows its show-list button.
  virtual void ShowListButton() = 0;
  virtual bool InFullScreen() const = 0;
  // The playing row, -1 for none (drawn in its own colours).
  virtual int CurrentRow() const = 0;
  // A right click on a row: its menu at a screen point.
  virtual void RowContextMenu(int row, QPoint globalPos) {
    (void)row;
    (void)globalPos;
  }
  // The catalogue of the rows, for their trips; null: no trips.
  virtual const DataDirStruct* RowsCatalogue() const { return nullptr; }
  // Trip distances and speeds in miles and mph.
  virtual bool MilesShown() const { return false; }
};

class PlaylistDlg : public CSlideSon {
  Q_OBJECT
 public:
  explicit PlaylistDlg(QWidget* owner);
  ~PlaylistDlg() override;

  // Hands over the owner, the skin and the language, then builds the
  // controls at the panel's skin size.
  void Build(IPlaylistOwner& owner, ResStorage& storage, std::uint16_t language);

  CSkinListCtrl& List() { return list; }
  SkinRecordingList& Rows() { return rows; }
  CButtonEx& AddButton() { return addButton; }
  CButtonEx& DeleteButton() { return deleteButton; }
  CButtonEx& CloseButton() { return closeButton; }
  CStaticEx& Background() { return background; }
  CStaticEx& Bar() { return bar; }
  const ListPanelSkin& Skin() const { return skin; }
  // The add menu, built afresh for each press (tests look at it).
  QMenu* BuildAddMenu();

  // Places the pieces for the current size.
  void LayoutControls();

  // The trip toggle: the rows grouped under a heading per trip (its span,
  // distance and top speed), or the plain list.
  QToolButton* TripsButton() const { return tripsButton; }
  void ShowTrips(bool on);
  bool TripsShown() const { return tripsShown; }
  // Groups the rows again now (the rows, the gap setting or the unit
  // changed); changes of the rows regroup by themselves on the next turn of
  // the event loop.
  void RefreshTrips();
  // The trip that holds a recording row, whether or not trips show; its
  // rows are empty when the row is in none.
  ListTrip TripOfRow(int row);

 protected:
  std::intptr_t OnWindowMessage(int id, WParam wParam, LParam lParam) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void OnCommand(int id);
  // A key seen before the panel's controls; true when consumed.
  bool PreTranslateKey(QEvent* event);
  // The outline follows the pointer, and the drag ends, at a border's edge
  // (the hit code its label reports).
  void DragEdge(int edge);
  void EndEdgeDrag(int edge);
  void BuildTripsButton();
  void PlaceTripsButton();
  // The recording row of a control row; a heading stands for the first row
  // under it.
  int RowAt(int widgetRow) const;

  IPlaylistOwner* owner = nullptr;
  ResStorage* storage = nullptr;
  std::uint16_t language = kLangEnglish;
  CSkinListCtrl list;
  SkinRecordingList rows{list};
  CStaticEx background;
  CStaticEx bar;
  CButtonEx addButton;
  CButtonEx deleteButton;
  CButtonEx closeButton;
  ListPanelSkin skin;
  QToolButton* tripsButton = nullptr;  // a child of the bottom bar
  bool tripsShown = false;
  bool tripsPending = false;  // a regroup is posted
  ListTrips trips;
  QRect dragRect;  // the outline of a resize in progress, empty when none
  const QEvent* seenKey = nullptr;  // the last key event the filter saw
};
