// roavix-tool skin-sheet OUT.png: a review sheet of the skin in the resource
// archive beside the program. First the windows put together from their
// items as the controls draw them, then every item of every kind with each of
// its images, labelled with the component id and the image name (magenta
// shown as transparent over a checkerboard).
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "platform/program_files.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"
#include "tool/tool_command.h"
#include "tool/tool_language.h"

namespace {

using namespace skin_component;

// Turns a loaded ResStorage into one tall picture and prints a JSON line about it. RunSkinSheet
// runs the whole layout twice, first over a 1 x 1 scratch image to learn the height, then over the
// sheet itself. In each pass DrawWindows composes the windows through Preview objects that share
// one painter, and returns the y at which DrawItems begins its captioned sections. Both passes
// must reach the same y values, so positions may depend on the storage and the fonts but not on
// whether anything is painted.
constexpr int kSheetWidth = 1480;
constexpr int kMargin = 20;
const QColor kSheetBackground(0x0e, 0x10, 0x13);
const QColor kLabel(0xb8, 0xbf, 0xcc);

// Works on a converted copy, so the storage's image keeps its magenta. The match is exact and
// ignores alpha: 0xffff00ff becomes 0, fully transparent, while 0xfffe00ff stays as it is.
QImage Keyed(const QImage& image) {
  // The 32-bit format is what lets each scan line be read as QRgb below.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if ((row[x] & 0xffffff) == 0xff00ff) row[x] = 0;
    }
  }
  return out;
}

void Tile(QPainter& p, const QImage& image, const QRect& area) {
  // A null image has width and height 0, so the loops below would never advance without this
  // return.
  if (image.isNull() || area.isEmpty()) return;
  p.save();
  // The clip cuts the last column and row of tiles at the area's edge; restore() lifts it again
  // for the next drawing.
  p.setClipRect(area);
  const QImage keyed = Keyed(image);
  // QRect's bottom() and right() are the last pixels inside, hence the + 1. With left 20, width 50
  // and a tile 20 wide, tiles start at 20, 40 and 60, and the last shows 10 pixels.
  for (int y = area.top(); y < area.bottom() + 1; y += image.height())
    for (int x = area.left(); x < area.right() + 1; x += image.width()) p.drawImage(x, y, keyed);
  p.restore();
}

// Draws a bar from fixed ends and a repeated middle. With an area 100 wide, a start of 10 and an
// end of 15, the middle fills 75 pixels from offset 10 and the end begins at offset 85. Without a
// start image nothing is drawn; without an end image the middle runs to the right edge.
void Bar(QPainter& p, const StaticImages& images, const QRect& area) {
  if (images.start.isNull()) return;
  const int endWidth = images.end.isNull() ? 0 : images.end.width();
  // If the ends are together wider than the area, this width is negative, the rectangle counts as
  // empty and Tile skips it.
  Tile(p, images.middle, QRect(area.left() + images.start.width(), area.top(),
                               area.width() - images.start.width() - endWidth, area.height()));
  p.drawImage(area.topLeft(), Keyed(images.start));
  if (endWidth) Tile(p, images.end, QRect(area.right() + 1 - endWidth, area.top(), endWidth, area.height()));
}

// Draws single items of one window by component id. It only refers to the storage and the painter,
// so both must outlive it. Nothing is sorted: a later call paints over an earlier one, so callers
// go from background to foreground.
struct Preview {
  const ResStorage& storage;
  QPainter& p;
  QPoint origin;  // where the window's (0, 0) lies on the sheet

  // Item positions are relative to their window: with the origin at (20, 300), an item at (5, 7)
  // lands at (25, 307).
  QRect At(std::int32_t id) const { return storage.GetRect(id).ToQRect().translated(origin); }

  // Takes only the position from the item's rectangle; the start image keeps its own size and is
  // not clipped to the rectangle.
  void Single(std::int32_t id) {
    const auto images = ImagesOf<StaticImages>(storage.GetImages(id));
    if (!images.start.isNull()) p.drawImage(At(id).topLeft(), Keyed(images.start));
  }
  void ThreePart(std::int32_t id) { Bar(p, ImagesOf<StaticImages>(storage.GetImages(id)), At(id)); }
  // Repeats the start image over the item's whole rectangle, where ThreePart would use it once as
  // the left end.
  void Vertical(std::int32_t id) { Tile(p, ImagesOf<StaticImages>(storage.GetImages(id)).start, At(id)); }
  void Background(std::int32_t id) { Tile(p, ImagesOf<DummyImages>(storage.GetImages(id)).bg, At(id)); }
  void Button(std::int32_t id) {
    const auto images = ImagesOf<ButtonImages>(storage.GetImages(id));
    if (!images.normal.isNull()) p.drawImage(At(id).topLeft(), Keyed(images.normal));
  }
  // A slider at `fraction` of its range: played part, then the thumb.
  void Slider(std::int32_t id, double fraction) {
    const auto images = ImagesOf<SliderImages>(storage.GetImages(id));
    const QRect area = At(id);
    if (images.thumbNormal.isNull()) return;
    const int w = images.thumbNormal.width();
    // The thumb travels the width less its own, so fraction 1 puts it flush with the right edge.
    // With a width of 110, a thumb of 10 and fraction 0.5 it starts at offset 50.
    const int left = area.left() + static_cast<int>(fraction * (area.width() - w));
    // The played part ends under the middle of the thumb, which is drawn afterwards and covers the
    // seam: in the same example it is 55 wide.
    Tile(p, images.blank, QRect(area.left(), area.top(), left + w / 2 - area.left(), area.height()));
    p.drawImage(left, area.top(), Keyed(images.thumbNormal));
  }
  void Text(std::int32_t id, const QString& text, int pointSize, Qt::Alignment align) {
    QFont font("DejaVu Sans");
    font.setBold(true);
    font.setPointSize(pointSize);
    p.setFont(font);
    p.setPen(QColor(0x8d, 0xec, 0xff));
    p.drawText(At(id), align | Qt::TextSingleLine, text);
  }
};

// The sliders and readouts that the main window's bar and the control panel
// both have.
struct TransportIds {
  std::int32_t progress, volume, rate, speedText, unit, rateText;
};

void DrawTransport(Preview& at, const TransportIds& ids, double progress, const char* speed, const char* rate) {
  at.Slider(ids.progress, progress);
  at.Slider(ids.volume, 0.39);
  at.Slider(ids.rate, 0.5);
  at.Single(ids.speedText);
  at.Text(ids.speedText, speed, 19, Qt::AlignLeft | Qt::AlignVCenter);
  at.Single(ids.unit);
  at.Single(ids.rateText);
  at.Text(ids.rateText, rate, 8, Qt::AlignCenter);
}

int DrawWindows(const ResStorage& storage, QPainter& p, int top) {
  // The main window.
  Preview main{storage, p, QPoint(kMargin, top)};
  main.Background(kFrame);
  main.Background(kVideo1);
  main.Vertical(kLeftBorder);
  main.Vertical(kRightBorder);
  main.ThreePart(kBottomBar);
  main.ThreePart(kTitleBar);
  for (std::int32_t id : {kClose, kMinimise, kPrevious, kPlay, kStop, kStep, kNext, kSnapshotMenu, kDefog, kMap,
                          kShowList})
    main.Button(id);
  main.Single(kSubPanel);
  DrawTransport(main, {kProgress, kVolume, kRate, kSpeedText, kKmh, kRateText}, 0.38, "    88", "1x");
  const QRect frame = storage.GetRect(kFrame).ToQRect();

  // The two panels docked below: the list at the left end, the map at the right.
  const int below = top + frame.height() + 6;
  Preview list{storage, p, QPoint(kMargin, below)};
  list.Background(kListPanel);
  list.Single(kListBackground);
  {
    const auto images = ImagesOf<ListImages>(storage.GetImages(kList));
    const QRect area = list.At(kList);
    const int vw = images.verScrollbarUpArrow.width(), hh = images.horScrollbarLeftArrow.height();
    const QRect rows(area.left(), area.top(), area.width() - vw, area.height() - hh);
    p.fillRect(rows, QColor(48, 38, 44));
    const QRect header(rows.left(), rows.top(), rows.width(), images.colHdrSpan.height());
    Tile(p, images.colHdrSpan, header);
    int x = header.left();
    // The list's texts in the skin's language, as the viewer shows them.
    const auto text = [&](int number, const char* fallback) {
      const QString loaded = LoadLocalString(number, storage.UiLanguage());
      return loaded.isEmpty() ? QString(fallback) : loaded;
    };
    const QString headings[] = {text(161, "Type"), text(162, "Date/Time"), text(235, "File name")};
    const int widths[] = {100, 140, 170};
    for (int c = 0; c < 3; ++c) {
      if (c == 0) p.drawImage(x, header.top(), images.colHdrStart);
      p.drawImage(x + widths[c] - images.colHdrEnd.width(), header.top(), images.colHdrEnd);
      QFont font("DejaVu Sans");
      font.setPixelSize(13);
      p.setFont(font);
      p.setPen(QColor(195, 195, 195));
      p.drawText(QRect(x, header.top(), widths[c], header.height()), Qt::AlignCenter, headings[c]);
      x += widths[c];
    }
    for (int r = 0; r < 6; ++r) {
      const QRect row(rows.left(), header.bottom() + 1 + r * 22, rows.width(), 22);
      if (r == 1) p.fillRect(row, QColor(115, 123, 165));
      if (r == 3) p.fillRect(row, QColor(153, 216, 234));
      p.setPen(r == 3 ? Qt::black : QColor(r == 1 ? 229 : 222, r == 1 ? 229 : 222, r == 1 ? 229 : 222));
      p.drawText(QRect(row.left(), row.top(), 100, 22), Qt::AlignCenter,
                 r == 4 ? text(166, "Read-only") : text(165, "Normal"));
      p.drawText(QRect(row.left() + 100, row.top(), 140, 22), Qt::AlignCenter,
                 QString("06-%1 08:%2").arg(14 + r).arg(10 + 7 * r));
      p.drawText(QRect(row.left() + 240, row.top(), 170, 22), Qt::AlignCenter,
                 QString("20260614_08%1.mp4").arg(1000 + 700 * r));
    }
    // Scrollbars to the right of and below the rows.
    const QRect vbar(rows.right() + 1, rows.top(), vw, rows.height() + hh);
    p.fillRect(vbar, QColor(74, 82, 107));
    p.drawImage(vbar.topLeft(), images.verScrollbarTop);
    p.drawImage(vbar.left(), vbar.top() + images.verScrollbarTop.height(), images.verScrollbarUpArrow);
    Tile(p, images.verScrollbarSpan,
         QRect(vbar.left(), vbar.top() + images.verScrollbarTop.height() + images.verScrollbarUpArrow.height(),
               vw, vbar.height() - 2 * (images.verScrollbarTop.height() + images.verScrollbarUpArrow.height())));
    p.drawImage(vbar.left(), vbar.bottom() + 1 - images.verScrollbarBottom.height() - images.verScrollbarDownArrow.height(),
                images.verScrollbarDownArrow);
    p.drawImage(vbar.left(), vbar.bottom() + 1 - images.verScrollbarBottom.height(), images.verScrollbarBottom);
    p.drawImage(vbar.left(), vbar.top() + 60, images.verScrollbarThumb);
    const QRect hbar(rows.left(), rows.bottom() + 1, rows.width(), hh);
    p.fillRect(hbar, QColor(76, 85, 118));
    p.drawImage(hbar.topLeft(), images.horScrollbarLeftArrow);
    Tile(p, images.horScrollbarSpan, hbar.adjusted(images.horScrollbarLeftArrow.width(), 0, -images.horScrollbarRightArrow.width(), 0));
    p.drawImage(hbar.right() + 1 - images.horScrollbarRightArrow.width(), hbar.top(), images.horScrollbarRightArrow);
    p.drawImage(hbar.left() + 40, hbar.top(), images.horScrollbarThumb);
  }
  list.ThreePart(kListBar);
  for (std::int32_t id : {kListAdd, kListDelete, kListClose}) list.Button(id);

  const QRect mapRect = storage.GetRect(kMapPanel).ToQRect();
  Preview map{storage, p, QPoint(kMargin + frame.width() - mapRect.width(), below)};
  map.Background(kMapPanel);
  map.Background(kMapBrowser);
  map.Vertical(kMapLeftBorder);
  map.Vertical(kMapRightBorder);
  map.ThreePart(kMapBottomBorder);
  map.ThreePart(kMapTitleBar);
  map.Button(kMapClose);
  const int panelsBottom = below + std::max(storage.GetRect(kListPanel).Height(), mapRect.height());

  // Below: the full-screen control panel and the defog dialog.
  const int next = panelsBottom + 24;
  Preview panel{storage, p, QPoint(kMargin, next)};
  panel.Single(kPanelBackground);
  for (std::int32_t id :
       {kPanelPrevious, kPanelPlay, kPanelStop, kPanelStep, kPanelNext, kPanelSnapshotMenu, kPanelDefog})
    panel.Button(id);
  DrawTransport(panel, {kPanelProgress, kPanelVolume, kPanelRate, kPanelSpeedText, kPanelMph, kPanelRateText}, 0.62,
                "    ---", "2x");
  const int panelBottom = next + storage.GetRect(kPanelBackground).Height();

  Preview defog{storage, p, QPoint(kMargin, panelBottom + 24)};
  defog.Background(kDefogDialog);
  defog.Background(kDefogPictureArea);
  defog.ThreePart(kDefogTitleBar);
  defog.ThreePart(kDefogRule);
  defog.ThreePart(kDefogToolBar);
  defog.Single(kDefogStrengthFrame);
  defog.Slider(kDefogStrength, 0.45);
  defog.Single(kDefogStrengthText);
  defog.Text(kDefogStrengthText, "7", 10, Qt::AlignCenter);
  for (std::int32_t id : {kDefogClose, kDefogZoomIn, kDefogZoomOut, kDefogFit, kDefogSave, kDefogPrint})
    defog.Button(id);
  return panelBottom + 24 + storage.GetRect(kDefogDialog).Height() + 30;
}

struct Entry {
  QString caption;
  QImage image;
};

// Lists an item's images in a fixed order according to the image type it holds. Null images are
// kept, so that DrawItems can mark them as missing.
std::vector<Entry> EntriesOf(const SkinItem& item) {
  std::vector<Entry> entries;
  auto add = [&entries](const char* name, const QImage& image) { entries.push_back({name, image}); };
  if (const auto* b = std::get_if<ButtonImages>(&item.images)) {
    add("normal", b->normal), add("hover", b->hover), add("press", b->press);
    add("disable", b->disable), add("mask", b->mask);
  } else if (const auto* s = std::get_if<SliderImages>(&item.images)) {
    add("thumb_normal", s->thumbNormal), add("thumb_hover", s->thumbHover);
    add("thumb_press", s->thumbPress), add("thumb_disable", s->thumbDisable), add("blank", s->blank);
  } else if (const auto* t = std::get_if<StaticImages>(&item.images)) {
    add("start", t->start), add("middle", t->middle), add("end", t->end);
  } else if (const auto* l = std::get_if<ListImages>(&item.images)) {
    add("col_hdr_start", l->colHdrStart), add("col_hdr_span", l->colHdrSpan);
    add("col_hdr_end", l->colHdrEnd), add("hor_scrollbar_left_arrow", l->horScrollbarLeftArrow);
    add("hor_scrollbar_right_arrow", l->horScrollbarRightArrow);
    add("hor_scrollbar_thumb", l->horScrollbarThumb), add("hor_scrollbar_span", l->horScrollbarSpan);
    add("ver_scrollbar_top", l->verScrollbarTop), add("ver_scrollbar_bottom", l->verScrollbarBottom);
    add("ver_scrollbar_up_arrow", l->verScrollbarUpArrow);
    add("ver_scrollbar_down_arrow", l->verScrollbarDownArrow);
    add("ver_scrollbar_span", l->verScrollbarSpan), add("ver_scrollbar_thumb", l->verScrollbarThumb);
  } else if (const auto* d = std::get_if<DummyImages>(&item.images)) {
    add("bg", d->bg);
  } else if (const auto* c = std::get_if<ComboImages>(&item.images)) {
    add("combo_left", c->comboLeft), add("combo_center", c->comboCenter);
    add("combo_right", c->comboRight), add("list_top", c->listTop), add("list_left", c->listLeft);
    add("list_right", c->listRight), add("list_bottom", c->listBottom);
  }
  return entries;
}

// The colour goes by the parity of column plus row, counted from the area's own corner, so each
// image starts on a dark square. Squares at the right and bottom edges are cut to the area.
void Checker(QPainter& p, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); y += 6)
    for (int x = area.left(); x <= area.right(); x += 6)
      p.fillRect(QRect(x, y, 6, 6).intersected(area),
                 ((x - area.left()) / 6 + (y - area.top()) / 6) % 2 ? QColor(0x3a, 0x3e, 0x45)
                                                                     : QColor(0x2c, 0x30, 0x36));
}

// Lays out (draw = false: measures) the item sections; returns the bottom.
int DrawItems(const ResStorage& storage, QPainter* p, int top, int* imageCount) {
  // Sets the order of the sections. RunSkinSheet counts items over its own list of the same kinds,
  // so a new kind belongs in both.
  static const std::pair<SkinKind, const char*> kKinds[] = {
      {SkinKind::Button, "button"}, {SkinKind::Slider, "slider"}, {SkinKind::Static, "static"},
      {SkinKind::List, "list"},     {SkinKind::Dummy, "dummy"},   {SkinKind::Combobox, "combobox"}};
  QFont title("DejaVu Sans");
  title.setPixelSize(13);
  title.setBold(true);
  QFont small("DejaVu Sans");
  small.setPixelSize(10);
  int y = top;
  for (const auto& [kind, name] : kKinds) {
    for (const auto& [id, item] : storage.Items(kind)) {
      // `p` is null while measuring. Every change to x, y and rowHeight must stay outside these
      // blocks, or the sheet's height would not fit what is drawn.
      if (p) {
        p->setFont(title);
        p->setPen(QColor(0xe6, 0xea, 0xf0));
        // The cast makes the id unsigned, so it prints as eight hex digits even if its top bit is
        // set.
        p->drawText(kMargin, y + 14,
                    QString("0x%1  %2  at %3,%4  %5 x %6")
                        .arg(static_cast<quint32>(id), 8, 16, QLatin1Char('0'))
                        .arg(name).arg(item.x).arg(item.y).arg(item.width).arg(item.height));
      }
      y += 22;
      int x = kMargin, rowHeight = 0;
      const QFontMetrics captionMetrics(small);
      for (const Entry& entry : EntriesOf(item)) {
        // Images wider than the 1440 pixels between the margins are shrunk in proportion, while
        // the caption keeps the real size: 2880 x 100 is shown as 1440 x 50 but labelled 2880x100.
        const QImage shown = entry.image.width() > kSheetWidth - 2 * kMargin
                                 ? entry.image.scaledToWidth(kSheetWidth - 2 * kMargin)
                                 : entry.image;
        const QString caption = QString("%1 %2x%3").arg(entry.caption).arg(entry.image.width()).arg(entry.image.height());
        // A cell is as wide as the wider of image and caption, so captions do not run into the
        // next cell; the extra 16 pixels of height hold the caption line.
        const QSize cell(std::max(shown.width(), captionMetrics.horizontalAdvance(caption) + 4),
                         shown.height() + 16);
        // With x at 1300, a cell of 200 would end at 1500, past 1460, and moves to a new row. The
        // test on x keeps a cell that is already first in its row from leaving an empty row
        // behind.
        if (x + cell.width() > kSheetWidth - kMargin && x > kMargin) {
          x = kMargin;
          y += rowHeight + 8;
          rowHeight = 0;
        }
        if (p) {
          // A null image measures 0 x 0; the minimum of 1 still gives it an area.
          const QRect area(x, y, std::max(shown.width(), 1), std::max(shown.height(), 1));
          Checker(*p, area);
          if (shown.isNull()) {
            p->setPen(QColor(0xe5, 0x48, 0x4d));
            p->drawText(x, y + 10, "missing");
          } else {
            p->drawImage(x, y, Keyed(shown));
          }
          p->setFont(small);
          p->setPen(kLabel);
          p->drawText(QRect(x, y + shown.height() + 2, cell.width(), 12), Qt::AlignLeft, caption);
        }
        // Counts the images present, not the missing ones, and only in the drawing pass, as the
        // measuring pass hands in no counter.
        if (imageCount && !entry.image.isNull()) ++*imageCount;
        x += cell.width() + 10;
        rowHeight = std::max(rowHeight, cell.height());
      }
      y += rowHeight + 14;
    }
  }
  return y;
}

int RunSkinSheet(const QStringList& arguments) {
  // TakeLanguageOption needs a list it can change; what is left afterwards must be the PNG name
  // alone.
  QStringList args = arguments;
  QString error;
  if (!TakeLanguageOption(args, &error)) return ToolUsageError(error);
  if (args.size() != 1 || !args[0].endsWith(".png", Qt::CaseInsensitive))
    return ToolUsageError("usage: skin-sheet OUT.png");
  ResStorage storage;
  if (!storage.Load({}))
    return ToolUsageError("the resource archive beside the program cannot be read: " +
                          storage.LoadError());
  // Comes before both DrawWindows calls, which look up the list's texts.
  LoadStringBundle(BesideProgram(StringBundleFileName()));
  int itemCount = 0;
  for (SkinKind kind : {SkinKind::Button, SkinKind::Slider, SkinKind::Static, SkinKind::List,
                        SkinKind::Dummy, SkinKind::Combobox})
    itemCount += static_cast<int>(storage.Items(kind).size());

  // Measure, then draw.
  QImage scratch(1, 1, QImage::Format_RGB32);
  int height = 0;
  {
    // Painting outside the single scratch pixel is clipped away; this pass is run for the returned
    // positions alone.
    QPainter measure(&scratch);
    const int itemsTop = DrawWindows(storage, measure, kMargin);
    height = DrawItems(storage, nullptr, itemsTop, nullptr) + kMargin;
  }
  QImage sheet(kSheetWidth, height, QImage::Format_RGB32);
  sheet.fill(kSheetBackground);
  int imageCount = 0;
  {
    // The block ends the painter before the sheet is saved.
    QPainter p(&sheet);
    const int itemsTop = DrawWindows(storage, p, kMargin);
    DrawItems(storage, &p, itemsTop, &imageCount);
  }
  // A failed save returns here, so the JSON line appears only once the picture is written.
  if (!sheet.save(args[0], "PNG")) return ToolUsageError("cannot write " + args[0]);
  const QJsonObject result{{"path", args[0]},          {"items", itemCount},
                           {"images", imageCount},      {"width", sheet.width()},
                           {"height", sheet.height()},  {"skinFolder", storage.SkinFolder()},
                           {"uiLanguage", storage.UiLanguage()}};
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}

// Built during static initialisation, so main can find the command by name. Its name must also
// stand in main's kGuiCommands, since fonts and text drawing need the GUI application.
const ToolCommandRegistration registration({"skin-sheet", "OUT.png [--language 1033|1041|1042|1049]",
                                            "draw every skin item of the resource archive into one PNG",
                                            RunSkinSheet});

}  // namespace
