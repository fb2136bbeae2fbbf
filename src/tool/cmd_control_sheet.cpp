// roavix-tool control-sheet OUT.png: a review sheet of the skinned controls
// as they draw themselves with the skin in the resource archive beside the
// program: the main window's bottom bar with every button and slider in each
// state, the sliders at three positions, label bars with text, the recording
// list with its header and scrollbars, and the frames of the repair
// animation.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <cstdio>
#include <functional>
#include <memory>

#include "platform/program_files.h"
#include "recordings/list_panel/list_panel_layout.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/picture_ex.h"
#include "skin/controls/skin_list_ctrl.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "skin/skin_components.h"
#include "tool/tool_command.h"
#include "tool/tool_language.h"

namespace {

// Layout distances of the sheet, in pixels: the outer margin, the column to the left of the images
// that holds the captions, and the space between neighbouring images.
constexpr int kMargin = 24;
constexpr int kCaptionWidth = 150;
constexpr int kGap = 18;
const QColor kSheetBackground(0x1b, 0x17, 0x1a);
const QColor kCaption(0xb8, 0xbf, 0xcc);
const QColor kHeading(0x8d, 0xec, 0xff);

using namespace skin_component;

// The bottom bar's buttons and the list panel's, in the order they are shown.
constexpr std::int32_t kBarButtons[] = {kShowList, kPrevious, kPlay, kStop, kStep, kNext, kSnapshotMenu, kDefog, kMap};
constexpr std::int32_t kListButtons[] = {kListAdd, kListDelete, kListClose};

// The state a whole picture is drawn in; Apply turns it into events or a disabled widget.
enum class Look { Normal, Hover, Pressed, Disabled };

// Delivers one mouse event directly and synchronously, so the control has handled it when this
// returns and the event can live on the stack. `at` is in the widget's own coordinates.
void SendMouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button) {
  // The last button argument is the set of buttons held down. A move reports none, so it reads as
  // hovering and not as dragging; a press includes the button that went down.
  QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button,
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

// Puts a control into a state the way the mouse would.
void Apply(QWidget* w, Look look, const QPoint& at) {
  switch (look) {
    case Look::Normal:
      break;
    case Look::Hover:
      SendMouse(w, QEvent::MouseMove, at, Qt::NoButton);
      break;
    case Look::Pressed:
      // The move comes first, as a real pointer arrives before it presses. No release follows, so
      // the control is still held down when its window is grabbed.
      SendMouse(w, QEvent::MouseMove, at, Qt::NoButton);
      SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
      break;
    case Look::Disabled:
      w->setEnabled(false);
      break;
  }
}

// Makes skinned controls from the skin's rectangles and images and counts them. Each control
// belongs to its Qt parent, so nothing here deletes one. The storage is held by reference and must
// outlive the builder.
class Builder {
 public:
  explicit Builder(const ResStorage& storage) : storage(storage) {}

  // Gives a control's place inside its parent. Skin positions share one coordinate system while a
  // child widget is placed relative to its parent, so `originId` must name the item the parent was
  // made from: an item at x 130 inside one at x 100 comes out at 30. Zero means no origin, and the
  // position stays as the skin has it.
  QRect Rect(std::int32_t id, std::int32_t originId = 0) const {
    const SkinRect origin = originId ? storage.GetRect(originId) : SkinRect{};
    return storage.GetRect(id, origin.left, origin.top).ToQRect();
  }

  // The caller passes the rectangle instead of having it looked up, because the title and text
  // bars are drawn at widths other than the skin's. `flags` are added to those the label already
  // has.
  CStaticEx* Label(QWidget* parent, std::int32_t id, std::uint32_t flags, const QRect& rect) {
    auto* label = new CStaticEx(parent);
    label->skinFlags |= flags;
    label->SetImages(ImagesOf<StaticImages>(storage.GetImages(id)));
    label->Create(parent, rect, id);
    ++controls;
    return label;
  }
  CButtonEx* Button(QWidget* parent, std::int32_t id, std::int32_t originId) {
    auto* button = new CButtonEx(parent);
    button->skinFlags |= SKIN_HOVER | BTN_SHAPED;
    button->Create(parent, Rect(id, originId), id);
    button->SetImages(ImagesOf<ButtonImages>(storage.GetImages(id)));
    ++controls;
    return button;
  }
  // `fraction` runs from 0 to 1 and is scaled to a range of 1000, so 0.4 becomes position 400. The
  // range is set before the position that is measured against it.
  CSliderCtrlEx* Slider(QWidget* parent, std::int32_t id, std::int32_t originId, double fraction) {
    auto* slider = new CSliderCtrlEx(parent);
    slider->skinFlags |= SKIN_BACKBUFFER | SKIN_PARENT_BACKGROUND;
    slider->Create(parent, Rect(id, originId), id);
    slider->SetImages(ImagesOf<SliderImages>(storage.GetImages(id)));
    slider->SetRangeMax(1000);
    slider->SetPos(static_cast<int>(fraction * 1000));
    ++controls;
    return slider;
  }

  // The number of controls made so far over all windows, reported in the JSON result. Code that
  // makes a control without the builder has to add to it itself.
  int controls = 0;

 private:
  const ResStorage& storage;
};

// Renders a window made by `build` (given its root) into an image.
QImage RenderWindow(const QSize& size, const std::function<void(QWidget*)>& build) {
  // The root owns everything `build` creates and destroys it on return; only the grabbed image
  // survives. Pointers to the controls must not be kept beyond `build`.
  auto root = std::make_unique<MessageWidget>();
  // Lets the window be shown, with its layout and show events, without appearing on the desktop.
  root->setAttribute(Qt::WA_DontShowOnScreen);
  root->resize(size);
  build(root.get());
  root->show();
  // Handles the events that building and showing have queued, so that the grab sees the controls
  // in their settled state.
  QCoreApplication::processEvents();
  return root->grab().toImage();
}

// The main window's bottom bar with its buttons, labels and sliders, every
// button in the same state; sliders at `fraction`.
QImage BottomBar(Builder& b, Look look, double fraction) {
  const QRect barRect = b.Rect(kBottomBar);
  return RenderWindow(barRect.size(), [&](QWidget* root) {
    CStaticEx* bar = b.Label(root, kBottomBar, LBL_THREE_PART | SKIN_BACKBUFFER, QRect(QPoint(0, 0), barRect.size()));
    CSliderCtrlEx* progress = b.Slider(bar, kProgress, kBottomBar, fraction);
    CStaticEx* speed = b.Label(bar, kSpeedText, LBL_TEXT, b.Rect(kSpeedText, kBottomBar));
    speed->fontName = "Arial Bold";
    speed->fontSize = 190;
    speed->textColor = 0xFFEC8D;
    speed->textFormat = DT_VCENTER | DT_SINGLELINE;
    speed->SetWindowText(look == Look::Disabled ? "    ---" : QString("    %1").arg(static_cast<int>(fraction * 120)));
    b.Label(bar, kKmh, 0, b.Rect(kKmh, kBottomBar));
    CStaticEx* sub = b.Label(bar, kSubPanel, SKIN_BACKBUFFER, b.Rect(kSubPanel, kBottomBar));
    CSliderCtrlEx* volume = b.Slider(sub, kVolume, kSubPanel, fraction);
    CSliderCtrlEx* rate = b.Slider(sub, kRate, kSubPanel, fraction);
    CStaticEx* rateLabel = b.Label(bar, kRateText, LBL_TEXT, b.Rect(kRateText, kBottomBar));
    rateLabel->fontName = "Arial Bold";
    rateLabel->fontSize = 80;
    rateLabel->textColor = 0xFFEC8D;
    rateLabel->SetWindowText(fraction < 0.25 ? "1/4x" : fraction < 0.75 ? "1x" : "4x");
    for (std::int32_t id : kBarButtons) {
      if (id == kPause) continue;
      CButtonEx* button = b.Button(bar, id, kBottomBar);
      Apply(button, look, QPoint(button->width() / 2, button->height() / 2));
    }
    for (CSliderCtrlEx* slider : {progress, volume, rate}) {
      const QRect thumb = slider->ThumbRect();
      Apply(slider, look, thumb.center());
    }
  });
}

// The main title bar, narrowed, with its two buttons in one state.
QImage TitleBar(Builder& b, int width, Look look) {
  const QRect title = b.Rect(kTitleBar);
  return RenderWindow(QSize(width, title.height()), [&](QWidget* root) {
    CStaticEx* bar = b.Label(root, kTitleBar, LBL_THREE_PART | SKIN_BACKBUFFER, QRect(0, 0, width, title.height()));
    const int shift = width - title.width();
    for (std::int32_t id : {kMinimise, kClose}) {
      CButtonEx* button = b.Button(bar, id, kTitleBar);
      button->move(button->pos() + QPoint(shift, 0));
      Apply(button, look, QPoint(button->width() / 2, button->height() / 2));
    }
  });
}

// The map panel's title bar as a text label of the given width.
QImage TextBar(Builder& b, int width, const QString& text) {
  const QRect title = b.Rect(kMapTitleBar);
  return RenderWindow(QSize(width, title.height()), [&](QWidget* root) {
    CStaticEx* bar =
        b.Label(root, kMapTitleBar, LBL_THREE_PART | SKIN_BACKBUFFER | LBL_TEXT, QRect(0, 0, width, title.height()));
    bar->fontSize = 100;
    bar->textColor = MakeColorRef(0xc8, 0xd0, 0xdc);
    bar->textFormat = DT_VCENTER | DT_SINGLELINE;
    bar->SetWindowText("        " + text);  // clear of the bar's icon
  });
}

// Joins images in a row, aligned at the top on the sheet's background. The output is as high as
// the highest of them.
QImage SideBySide(const std::vector<QImage>& images) {
  int width = 0, height = 0;
  for (const QImage& image : images) {
    width += image.width() + kGap;
    height = std::max(height, image.height());
  }
  // The loop adds a gap after each image, so the last one is taken off again: three images of 330
  // give 3 * 348 - 18 = 1026. The lower bound of 1 keeps the size valid for an empty list, where
  // the width would be -18.
  QImage out(std::max(1, width - kGap), std::max(1, height), QImage::Format_RGB32);
  out.fill(kSheetBackground);
  QPainter p(&out);
  int x = 0;
  for (const QImage& image : images) {
    p.drawImage(x, 0, image);
    x += image.width() + kGap;
  }
  return out;
}

// Draws the list panel with made-up recordings. `look` affects only the panel's buttons; the list
// is the same in each picture.
QImage ListPanel(Builder& b, const ResStorage& storage, Look look, std::uint16_t language) {
  const QRect panel = b.Rect(kListPanel);
  return RenderWindow(panel.size(), [&](QWidget* root) {
    // The background, the list and the button bar are placed without an origin, so their skin
    // positions are used directly as positions in the panel's window.
    b.Label(root, kListBackground, LBL_THREE_PART | SKIN_BACKBUFFER, b.Rect(kListBackground));
    auto* list = new CSkinListCtrl(root);
    list->setGeometry(b.Rect(kList));
    list->Init([] { return 9; });
    QFont font("Arial");
    font.setPixelSize(15);
    list->setFont(font);
    // An empty result from the string lookup is replaced by the English text, so the list has
    // headings and type names even when the string is not available.
    auto heading = [&](int number, const char* fallback) {
      const QString text = LoadLocalString(number, language);
      return text.isEmpty() ? QString(fallback) : text;
    };
    list->setHeaderLabels({"", heading(161, "Type"), heading(162, "Date/Time"), heading(235, "File name")});
    const ListImages images = ImagesOf<ListImages>(storage.GetImages(kList));
    // The columns are fitted to the list's width less that of the vertical scrollbar, measured by
    // its top image. The type column's text is measured with the font set above, so the two must
    // stay the same.
    const ListColumnWidths widths = FitListColumns(WidestTypeText(QFontMetrics(font), language),
                                                   b.Rect(kList).width() - images.verScrollbarTop.width());
    for (int c = 0; c < 4; ++c) list->setColumnWidth(c, widths[c]);
    for (int i = 0; i < 30; ++i) {
      // Rows 3, 10, 17 and 24 are the locked ones, so both type labels can be seen.
      const bool locked = i % 7 == 3;
      const QString type = locked ? heading(166, "Read-only") : heading(165, "Normal");
      // The rows are five minutes apart, starting at 08:00, and alternate between "f" and "r". Row
      // 13 gives hour 8 + 1 and minute 65 % 60, so "2026_0614_0905_r.mp4". No time repeats within
      // the 30 rows, so each name is different.
      const QString name = QString("2026_0614_%1%2_%3.mp4")
                               .arg(8 + i / 12, 2, 10, QChar('0'))
                               .arg((i * 5) % 60, 2, 10, QChar('0'))
                               .arg(i % 2 ? "r" : "f");
      list->AppendRow({type, type, QString("06-14 %1:%2").arg(8 + i / 12, 2, 10, QChar('0')).arg((i * 5) % 60, 2, 10, QChar('0')), name},
                      name.toLower());
    }
    list->SetImages(images);
    list->SetRowSelected(6, true);
    list->SetRowSelected(7, true);
    list->SetSelectionMark(7);
    // Qt limits the value to the scrollbar's range, so this has to come after the rows are added.
    list->verticalScrollBar()->setValue(4);
    CStaticEx* bar = b.Label(root, kListBar, LBL_THREE_PART | SKIN_BACKBUFFER, b.Rect(kListBar));
    for (std::int32_t id : kListButtons) {
      CButtonEx* button = b.Button(bar, id, kListBar);
      Apply(button, look, QPoint(button->width() / 2, button->height() / 2));
    }
    // The list is made here directly and not through the builder, so it is counted by hand.
    b.controls += 1;
  });
}

// Draws the frames of the animation next to each other. When the picture cannot be loaded, the
// count is 0 and the image is null, which the caller takes as the sign to leave the row out.
QImage AnimationFrames(int& frameCount) {
  CPictureEx picture;
  frameCount = 0;
  if (!picture.LoadResource(327, "GIF")) return {};
  frameCount = picture.FrameCount();
  const QSize size = picture.PictureSize();
  // Each frame takes its width plus 8 pixels, without the space after the last: five frames 40
  // wide need 5 * 48 - 8 = 232, and frame 2 starts at 96.
  QImage strip(frameCount * (size.width() + 8) - 8, size.height(), QImage::Format_RGB32);
  strip.fill(kSheetBackground);
  QPainter dc(&strip);
  for (int i = 0; i < frameCount; ++i) dc.drawImage(i * (size.width() + 8), 0, picture.FramePicture(i));
  return strip;
}

// Collects the rows in the order they are added, then Compose measures and paints them in one go.
class Sheet {
 public:
  struct Row {
    QString caption;
    QImage image;
  };
  // A heading is stored as a row with a null image, and Compose tells the two apart by that alone.
  // A picture passed to Add must therefore not be null, or its caption is drawn as a heading.
  void Heading(const QString& text) { rows.push_back({text, QImage()}); }
  void Add(const QString& caption, const QImage& image) { rows.push_back({caption, image}); }

  // Works in two passes: the first adds up the size, the second paints. Both must advance by the
  // same amounts, 34 for a heading and the image height plus the gap for a picture; otherwise the
  // last rows are cut off or space is left over.
  QImage Compose() const {
    int width = 0, height = kMargin + 40;
    for (const Row& row : rows) {
      width = std::max(width, kCaptionWidth + row.image.width());
      height += row.image.isNull() ? 34 : row.image.height() + kGap;
    }
    // A picture 1026 wide makes the content 150 + 1026 = 1176, and the two margins bring the sheet
    // to 1224. The bottom margin is added here, since `height` began with the top one and the
    // title's 40 pixels.
    QImage out(width + 2 * kMargin, height + kMargin, QImage::Format_RGB32);
    out.fill(kSheetBackground);
    QPainter p(&out);
    QFont title("Arial");
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kHeading);
    p.drawText(QPoint(kMargin, kMargin + 20), "Roavix skinned controls");
    int y = kMargin + 40;
    QFont heading("Arial");
    heading.setPixelSize(16);
    heading.setBold(true);
    QFont caption("Arial");
    caption.setPixelSize(13);
    for (const Row& row : rows) {
      if (row.image.isNull()) {
        p.setFont(heading);
        p.setPen(kHeading);
        // The text takes the pixels from 8 to 32 of the row and the line lies directly below it,
        // which leaves 2 of the row's 34 before the next one.
        p.drawText(QRect(kMargin, y + 8, width, 24), Qt::AlignLeft | Qt::AlignVCenter, row.caption);
        p.setPen(QColor(0x4a, 0x52, 0x6b));
        p.drawLine(kMargin, y + 32, kMargin + width, y + 32);
        y += 34;
        continue;
      }
      p.setFont(caption);
      p.setPen(kCaption);
      // The box is 12 pixels narrower than the caption column, so wrapped text does not touch the
      // picture. It is as high as the picture, which centres the caption beside it.
      p.drawText(QRect(kMargin, y, kCaptionWidth - 12, row.image.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                 row.caption);
      p.drawImage(kMargin + kCaptionWidth, y, row.image);
      y += row.image.height() + kGap;
    }
    return out;
  }

 private:
  std::vector<Row> rows;
};

int RunControlSheet(const QStringList& arguments) {
  // A working copy: the language option is taken out of it first, and then just the output path
  // may be left.
  QStringList args = arguments;
  QString error;
  const std::optional<std::uint16_t> language = TakeLanguageOption(args, &error);
  if (!language) return ToolUsageError(error);
  if (args.size() != 1 || !args[0].endsWith(".png", Qt::CaseInsensitive))
    return ToolUsageError(ToolUsage("control-sheet"));
  const QString out = args[0];
  ResStorage storage;
  // The sheet needs no progress texts, so the callback does nothing. Whether the archive exists is
  // looked up only after a failure, to choose between the two messages.
  if (!storage.Load([](const QString&) {}))
    return ToolUsageError(QFileInfo::exists(BesideProgram("ResStorage.res"))
                              ? "cannot load the skin from " + BesideProgram("ResStorage.res")
                              : MissingProgramFileMessage("ResStorage.res"));
  // The result is not tested, because the list panel has English texts to fall back on.
  LoadStringBundle(BesideProgram(StringBundleFileName()));

  Builder b(storage);
  Sheet sheet;
  sheet.Heading("Buttons and sliders on the main window's bottom bar");
  const std::pair<Look, const char*> looks[] = {
      {Look::Normal, "normal"}, {Look::Hover, "hover"}, {Look::Pressed, "pressed"}, {Look::Disabled, "disabled"}};
  for (const auto& [look, name] : looks) sheet.Add(name, BottomBar(b, look, 0.4));
  sheet.Heading("Sliders at three positions");
  // The fraction is also the caption: 0.5 is shown as "position 50 %".
  for (double fraction : {0.0, 0.5, 1.0})
    sheet.Add(QString("position %1 %").arg(static_cast<int>(fraction * 100)), BottomBar(b, Look::Normal, fraction));
  sheet.Heading("Label bars");
  const QString text = "Map - 2026_0614_081500_f.mp4, the coast road towards the harbour";
  sheet.Add("text cut with an ellipsis", TextBar(b, 380, text));
  sheet.Add("the same text, wide enough", TextBar(b, 620, text));
  sheet.Add("title bar: buttons normal, hover, pressed",
            SideBySide({TitleBar(b, 330, Look::Normal), TitleBar(b, 330, Look::Hover), TitleBar(b, 330, Look::Pressed)}));
  sheet.Heading("Recording list: 30 rows, two selected, current row, scrolled");
  sheet.Add("list panel; right: its buttons hovered",
            SideBySide({ListPanel(b, storage, Look::Normal, *language), ListPanel(b, storage, Look::Hover, *language)}));
  sheet.Heading("Animated picture (repair dialog)");
  // Stays in the result as 0 when the animation cannot be loaded; the sheet is then written
  // without that picture.
  int frames = 0;
  const QImage strip = AnimationFrames(frames);
  if (!strip.isNull()) sheet.Add(QString("%1 frames, 70 ms each").arg(frames), strip);

  const QImage image = sheet.Compose();
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any of
  // the three steps leaves an existing picture at that path unchanged.
  QSaveFile file(out);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
    std::fprintf(stderr, "roavix-tool: cannot write %s\n", out.toLocal8Bit().constData());
    return 1;
  }
  // The control count covers all windows. A bottom bar has 17 and is drawn 7 times, two text bars
  // add 2, three title bars 9 and two list panels 12, so a full run reports 142.
  QJsonObject result{{"path", out}, {"width", image.width()}, {"height", image.height()},
                     {"controls", b.controls}, {"animationFrames", frames},
                     {"language", *language}};
  std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
  return 0;
}

const ToolCommandRegistration registration({"control-sheet", "OUT.png [--language 1033|1041|1042|1049]",
                                            "review sheet of the skinned controls in their states",
                                            RunControlSheet});

}  // namespace
