#pragma once
// The program's command and control ids, one name per number: what a button,
// slider or menu item sends with WM_COMMAND or WM_HSCROLL, and the window ids
// of the labels (which send nothing). Each window keeps its own range.

// The controls of the dialog templates the program's dialogs keep (their
// children's window ids).
enum DialogControlId : int {
  ID_REPAIR_TEXT = 1006,
  ID_REPAIR_PICTURE = 1007,
  ID_RECORDING_LIST = 1066,  // the list panel's list
  ID_REPAIR_PROGRESS = 1067,
};

// The main view's buttons and sliders (20001...).
enum ViewCommand : int {
  ID_CLOSE = 20001,
  ID_MINIMIZE = 20002,
  ID_VOLUME = 20004,
  ID_SHOW_LIST = 20006,
  ID_PREVIOUS = 20007,
  ID_PLAY = 20008,
  ID_PAUSE = 20009,
  ID_STOP = 20010,
  ID_NEXT = 20011,
  ID_STEP = 20012,
  ID_SNAPSHOT_MENU = 20013,
  ID_MAP = 20015,
  ID_DEFOG = 20016,
  ID_PROGRESS = 20017,
  ID_SPEED = 20018,
};

// The main view's labels.
enum ViewLabelId : int {
  ID_VIEW_TITLE_BAR = 20020,
  ID_VIEW_LEFT_BORDER = 20021,
  ID_VIEW_RIGHT_BORDER = 20023,
  ID_VIEW_BOTTOM_BAR = 20024,  // the sub-panel has the same id
  ID_VIEW_SPEED_TEXT = 20025,
  ID_VIEW_RATE_TEXT = 20027,
  ID_VIEW_KMH = 20028,
  ID_VIEW_MPH = 20029,
};

// The items of the main view's menus: the list's filter menu, the add menu
// (also opened by the list panel's add button) and the snapshot menu.
enum MenuCommand : int {
  ID_FILTER_NORMAL = 32771,
  ID_FILTER_READONLY = 32772,
  ID_FILTER_ALL = 32775,
  ID_OPEN_FOLDER = 32777,
  ID_OPEN_FILES = 32778,
  ID_SAVE_SNAPSHOT = 32779,
  ID_PRINT_SNAPSHOT = 32780,
};

// The full-screen control panel: every id from 23001 to 23500 is the panel's.
inline constexpr int kPanelIdFirst = 23001;
inline constexpr int kPanelIdLast = 23500;
enum PanelCommand : int {
  ID_PANEL_BACKGROUND = 23002,
  // The buttons, in this order; the view answers them.
  ID_PANEL_PREVIOUS = 23003,
  ID_PANEL_PLAY = 23004,
  ID_PANEL_PAUSE = 23005,
  ID_PANEL_STOP = 23006,
  ID_PANEL_STEP = 23007,
  ID_PANEL_NEXT = 23008,
  ID_PANEL_SNAPSHOT_MENU = 23009,
  ID_PANEL_DEFOG = 23010,
  // Sliders and labels.
  ID_PANEL_PROGRESS = 23011,
  ID_PANEL_VOLUME = 23012,
  ID_PANEL_RATE = 23013,
  ID_PANEL_SPEED_TEXT = 23014,
  ID_PANEL_RATE_TEXT = 23015,
  ID_PANEL_KMH = 23016,
  ID_PANEL_MPH = 23017,
};

// The defog dialog.
enum DefogCommand : int {
  ID_DEFOG_SAVE = 23502,
  ID_DEFOG_PRINT = 23503,
  ID_DEFOG_CLOSE = 23504,
  ID_DEFOG_ZOOM_IN = 23505,
  ID_DEFOG_ZOOM_OUT = 23506,
  ID_DEFOG_FIT = 23507,
  ID_DEFOG_TITLE = 23511,
  ID_DEFOG_BAR = 23512,
  ID_DEFOG_RULE = 23514,
  ID_DEFOG_STRENGTH_FRAME = 23515,
  ID_DEFOG_STRENGTH = 23516,
  ID_DEFOG_STRENGTH_TEXT = 23518,
};

// The recording list panel.
enum ListPanelCommand : int {
  ID_LIST_LABEL = 23553,  // the background and the bottom bar
  ID_LIST_ADD = 23554,
  ID_LIST_DELETE = 23555,
  ID_LIST_CLOSE = 23556,
};

// The map panel.
enum MapPanelCommand : int {
  ID_MAP_TITLE_BAR = 23582,
  ID_MAP_LEFT_BORDER = 23583,
  ID_MAP_RIGHT_BORDER = 23584,
  ID_MAP_BOTTOM_BORDER = 23585,
  ID_MAP_CLOSE = 23586,
};
