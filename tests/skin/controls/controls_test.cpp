// The skinned button, slider and label driven as real widgets.
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "platform/command_ids.h"
#include "platform/message_ids.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/controls/tool_tip_text.h"
#include "skin/controls/control_test_support.h"

namespace {

constexpr int kButtonId = ID_STEP;

// The grips of a title bar and of a bottom border.
constexpr std::uint32_t kTitleGrips = kGripLeft | kGripRight | kGripTop;
constexpr std::uint32_t kBottomGrips = kGripLeft | kGripRight | kGripBottom;

// The parent is declared before the button, so it is built first and destroyed last. The button
// thus leaves its parent's child list before the parent goes, and the parent never tries to delete
// a member it does not own.
struct ButtonFixture {
  MessageWidget parent;
  CButtonEx button{&parent};
  MessageRecorder owner;

  explicit ButtonFixture(std::uint32_t extraFlags = 0) {
    parent.resize(200, 100);
    // Flags go in before Create and SetImages, so both already see the kind of button they are
    // setting up.
    button.skinFlags |= extraFlags;
    // The 99 x 99 size is deliberately not that of the images: SetImages below shrinks the button
    // to 40 x 20, which the first button test checks.
    button.Create(&parent, QRect(10, 10, 99, 99), kButtonId);
    button.notifyTarget = owner.Handle();
    // The order is normal, hover, pressed, disabled and mask. Each state has a colour of its own,
    // so one rendered pixel tells which image was drawn.
    button.SetImages(Solid(40, 20, qRgb(200, 0, 0)), Solid(40, 20, qRgb(0, 200, 0)),
                     Solid(40, 20, qRgb(0, 0, 200)), Solid(40, 20, qRgb(90, 90, 90)), QImage());
    parent.show();
  }
  // Counts what the owner has received so far. A posted command shows up here after DrainEvents, a
  // sent one at once.
  int Commands() const { return owner.Count(WM_COMMAND); }
};

// Walks one button through its states in the order a user would: the pointer enters, presses and
// releases, and then the button is disabled. Each step relies on the state left by the one before.
TEST(Button, SizesToTheNormalImageAndDrawsEachState) {
  ButtonFixture f;
  EXPECT_EQ(f.button.geometry(), QRect(10, 10, 40, 20));
  EXPECT_EQ(Render(&f.button).pixel(5, 5), qRgb(200, 0, 0));
  QTest::mouseMove(&f.button, QPoint(5, 5));
  EXPECT_TRUE(f.button.IsHover());
  EXPECT_EQ(Render(&f.button).pixel(5, 5), qRgb(0, 200, 0));
  QTest::mousePress(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Render(&f.button).pixel(5, 5), qRgb(0, 0, 200));
  QTest::mouseRelease(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  // Disabled after the release, with the pointer still over the button, so the grey pixel shows
  // that the disabled image wins over hover.
  f.button.setEnabled(false);
  EXPECT_EQ(Render(&f.button).pixel(5, 5), qRgb(90, 90, 90));
  EXPECT_EQ(f.button.CurrentState(), CButtonEx::kDisable);
}

// Text that is empty, fits the width or is already rich text must come back unchanged. Long plain
// text is turned into markup with a fixed width.
TEST(ToolTip, ShortAndRichTipsStayLongOnesWrapAtTheirWidth) {
  const QFont font = QToolTip::font();
  for (const QString& text : {QString(), QString("Close"), QString("<b>Close</b>")})
    EXPECT_EQ(ToolTipMarkup(text, font), text);
  const QString longText = QString("Tom & Jerry: ") + QString("a long tip ").repeated(12);
  // A precondition rather than a result: with a very narrow test font the text would fit and the
  // markup checks below would mean nothing.
  ASSERT_GT(QFontMetrics(font).horizontalAdvance(longText), kToolTipMaxWidth);
  const QString markup = ToolTipMarkup(longText, font);
  EXPECT_TRUE(markup.contains("width='200'")) << markup.toStdString();
  EXPECT_TRUE(markup.contains("white-space:pre-wrap")) << markup.toStdString();
  // The plain text becomes part of rich text, so its ampersand has to be escaped or it would be
  // read as the start of an entity.
  EXPECT_TRUE(markup.contains("Tom &amp; Jerry")) << markup.toStdString();
}

TEST(ToolTip, AButtonShowsItsLongTipWrappedAtTheWidth) {
  ButtonFixture f;
  const QString longText = QString("a long tip ").repeated(12);
  f.button.setToolTip(longText);
  // The help event is sent by hand, which avoids waiting for the delay that normally precedes a
  // tip.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), f.button.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&f.button, &help);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), ToolTipMarkup(longText, QToolTip::font()));
  // Wrapping applies to what is shown. The tip stored on the button keeps its plain text, so a
  // later reader does not get markup.
  EXPECT_EQ(f.button.toolTip(), longText);
  QWidget* tip = nullptr;
  // Qt offers no access to the tip's window, so it is found among the top-level widgets by the
  // object name Qt gives it. Hidden leftovers of earlier tips are passed over.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "qtooltip_label" && w->isVisible()) tip = w;
  ASSERT_NE(tip, nullptr);
  const int line = QFontMetrics(QToolTip::font()).height();
  EXPECT_GE(tip->width(), kToolTipMaxWidth);
  EXPECT_LE(tip->width(), kToolTipMaxWidth + 30);  // the tip's own margins
  // About 130 characters at a width of 200 pixels need several lines. A height of three lines
  // proves that the text was wrapped and not cut off.
  EXPECT_GE(tip->height(), 3 * line);
  QToolTip::hideText();
}

TEST(Button, ClickIsPostedOnceAfterTheReleaseOverTheButton) {
  ButtonFixture f;
  QTest::mousePress(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  // The queue is emptied after the press, so a command posted too early would be counted by the
  // next check.
  DrainEvents();
  EXPECT_EQ(f.Commands(), 0);
  QTest::mouseRelease(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  // No events have run since the release, so a count of 0 here and 1 after draining shows that the
  // command went through the queue. The owner's handler therefore runs after the button has
  // finished with the mouse event.
  EXPECT_EQ(f.Commands(), 0) << "posted, not sent";
  DrainEvents();
  ASSERT_EQ(f.Commands(), 1);
  EXPECT_EQ(f.owner.received[0].wParam, kButtonId);
  // The command carries the control's id in wParam and its handle in lParam, so an owner can tell
  // apart several buttons that share it.
  EXPECT_EQ(f.owner.received[0].lParam, static_cast<LParam>(f.button.Handle()));
  EXPECT_FALSE(f.button.IsPressed());
}

TEST(Button, ReleaseOffTheButtonOrOnADisabledOneSendsNothing) {
  ButtonFixture f;
  QTest::mousePress(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  // The button is 40 x 20, so (80, 50) lies outside it in both directions. Releasing there is how
  // a user takes back a press.
  QTest::mouseMove(&f.button, QPoint(80, 50));
  QTest::mouseRelease(&f.button, Qt::LeftButton, {}, QPoint(80, 50));
  DrainEvents();
  EXPECT_EQ(f.Commands(), 0);
  EXPECT_FALSE(f.button.IsPressed());
  // A mouse grab left behind would send later clicks anywhere in the program to this button.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

  f.button.setEnabled(false);
  QTest::mouseClick(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  DrainEvents();
  EXPECT_EQ(f.Commands(), 0);
}

// The ticks are made by calling OnTimer directly, so the test needs no real waiting. The periods
// are read from the button's timers instead.
TEST(Button, RepeatSendsAt600ThenEvery500AndOnceMoreAtTheRelease) {
  ButtonFixture f(BTN_REPEAT);
  const auto& timers = f.button.Timers();
  QTest::mousePress(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(timers.Period(CButtonEx::kRepeatTimer), 600);
  // The press only starts the timer. A click shorter than 600 ms therefore gives a single command,
  // the one at the release.
  EXPECT_EQ(f.Commands(), 0);
  // A 1.7 s hold: ticks at 0.6, 1.1 and 1.6 s, each sending one command.
  for (int tick = 1; tick <= 3; ++tick) {
    f.button.OnTimer(CButtonEx::kRepeatTimer);
    // Checked without draining the queue: repeated commands are sent directly, unlike the one at
    // the release, which is posted.
    EXPECT_EQ(f.Commands(), tick) << "sent at once";
    EXPECT_EQ(timers.Period(CButtonEx::kRepeatTimer), 500);
  }
  QTest::mouseRelease(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(timers.IsRunning(CButtonEx::kRepeatTimer));
  DrainEvents();
  // Three ticks and the release make 3 + 1 = 4. The last one is counted only after the drain.
  EXPECT_EQ(f.Commands(), 4);
}

// A button hidden while held may not see the release, so hiding has to end the press itself.
// Otherwise the timer would go on sending commands from an invisible button.
TEST(Button, HidingAHeldRepeatButtonStopsTheRepeats) {
  ButtonFixture f(BTN_REPEAT);
  QTest::mousePress(&f.button, Qt::LeftButton, {}, QPoint(5, 5));
  f.button.hide();
  EXPECT_FALSE(f.button.Timers().IsRunning(CButtonEx::kRepeatTimer));
  EXPECT_FALSE(f.button.IsPressed());
}

TEST(Button, ShapedButtonTakesTheMaskAndVanishesWithoutOne) {
  QImage mask = Solid(40, 20, qRgb(0, 0, 0));
  for (int y = 0; y < 20; ++y) mask.setPixel(0, y, kKeyRgb);
  MessageWidget parent;
  CButtonEx shaped(&parent);
  shaped.skinFlags |= BTN_SHAPED;
  shaped.Create(&parent, QRect(0, 0, 10, 10), ID_PLAY);
  shaped.SetImages(Solid(40, 20, qRgb(200, 0, 0)), {}, {}, {}, mask);
  EXPECT_FALSE(shaped.mask().contains(QPoint(0, 5)));
  EXPECT_TRUE(shaped.mask().contains(QPoint(1, 5)));

  CButtonEx bare(&parent);
  bare.skinFlags |= BTN_SHAPED;
  bare.SetImages(Solid(40, 20, qRgb(200, 0, 0)), {}, {}, {}, {});
  EXPECT_TRUE(bare.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(Button, ColorizeAndShadesRecolourOnlyTheButtonsCopies) {
  ButtonFixture f;
  const QImage skinHover = Solid(4, 4, qRgb(128, 128, 128));
  CButtonEx shaded;
  shaded.skinFlags |= BTN_SHADES;
  shaded.SetImages(Solid(4, 4, qRgb(128, 128, 128)), skinHover, Solid(4, 4, qRgb(128, 128, 128)), {}, {});
  // Grey 128 has lightness 120 on the 0 to 240 scale. Hover adds 20: 140 x 255 / 240 = 148.75, cut
  // to 148. Pressed takes 20 away: 100 x 255 / 240 = 106.25, cut to 106.
  EXPECT_EQ(shaded.ImageInUse(CButtonEx::kImageHover).pixel(0, 0), qRgb(148, 148, 148));
  EXPECT_EQ(shaded.ImageInUse(CButtonEx::kImagePress).pixel(0, 0), qRgb(106, 106, 106));
  // QImage shares its pixels between copies until one is written. The caller's image must still be
  // 128 here, since other controls may use the same skin image.
  EXPECT_EQ(skinHover.pixel(0, 0), qRgb(128, 128, 128));

  CButtonEx coloured;
  coloured.skinFlags |= BTN_COLORIZE;
  coloured.SetImages(Solid(4, 4, qRgb(255, 0, 0)), {}, {}, {}, {});
  const Hls hls = RecolourRGBToHLS(qRed(coloured.ImageInUse(CButtonEx::kImageNormal).pixel(0, 0)),
                                   qGreen(coloured.ImageInUse(CButtonEx::kImageNormal).pixel(0, 0)),
                                   qBlue(coloured.ImageInUse(CButtonEx::kImageNormal).pixel(0, 0)));
  // Only the hue is compared, with a tolerance of 2, because going through 8-bit RGB and back
  // loses some precision.
  EXPECT_NEAR(hls.hue, ColorRGBToHLS(baseColor()).hue, 2);
}

TEST(BaseWindow, EnterAndEscapeAreSwallowedOtherKeysGoOn) {
  ButtonFixture f;
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_A}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.button, &press);
    // Qt offers a key that a widget does not accept to its parent next. A left unaccepted at the
    // end means that neither the button nor its parent took it, while the other three stop at the
    // button.
    EXPECT_EQ(press.isAccepted(), key != Qt::Key_A) << key;
  }
}

TEST(BaseWindow, HoverOnlyWithTheHoverFlag) {
  MessageWidget parent;
  CStaticEx label(&parent);
  label.Create(&parent, QRect(0, 0, 50, 20), ID_VIEW_TITLE_BAR);
  parent.show();
  QTest::mouseMove(&label, QPoint(5, 5));
  EXPECT_FALSE(label.IsHover());
  label.skinFlags |= SKIN_HOVER;
  QTest::mouseMove(&label, QPoint(6, 5));
  EXPECT_TRUE(label.IsHover());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&label, &leave);
  EXPECT_FALSE(label.IsHover());
}

TEST(BaseWindow, DropsGoToTheDropTargetExistingPathsOnly) {
  MessageRecorder view;
  QTemporaryDir dir;
  const QString file = dir.filePath("a.mp4");
  // Opening for writing creates an empty file, and the temporary QFile closes it at the end of the
  // statement. The path gone.mp4 is never created.
  QFile(file).open(QIODevice::WriteOnly);
  QMimeData data;
  // A folder, a missing path and a file, in that order. QDropEvent keeps only a pointer to this
  // data, so the data has to outlive the event.
  data.setUrls({QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(dir.filePath("gone.mp4")),
                QUrl::fromLocalFile(file)});
  // The drop handler itself, as a drag session would call it.
  struct DropTarget : CButtonEx {
    using CButtonEx::dropEvent;
  } button;
  button.setAcceptDrops(true);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Without a target the drop goes nowhere.
  button.dropEvent(&drop);
  EXPECT_TRUE(view.received.empty());
  button.dropTarget = view.Handle();
  button.dropEvent(&drop);
  // One begin, two items and one end. The missing path gets no item message.
  ASSERT_EQ(view.received.size(), 4u);
  EXPECT_EQ(view.received[0].id, WM_DROP_BEGIN);
  // The count sent at the start is that of the dropped URLs, 3 here, the missing one included. A
  // receiver must wait for the end message and not for that many items.
  EXPECT_EQ(view.received[0].lParam, 3);
  EXPECT_EQ(view.received[1].id, WM_DROP_ITEM);
  // wParam is 1 for a folder and 0 for a file, so the receiver need not look at the disk again.
  EXPECT_EQ(view.received[1].wParam, 1);
  EXPECT_EQ(view.received[2].id, WM_DROP_ITEM);
  EXPECT_EQ(view.received[2].wParam, 0);
  EXPECT_EQ(view.received[3].id, WM_DROP_END);
}

TEST(BaseWindow, SetZOrderStacksSiblingsInTheGivenOrder) {
  QWidget parent;
  // The parent is declared before its children, so they are destroyed first. The stranger has no
  // parent and therefore cannot be stacked among the others.
  QWidget a(&parent), b(&parent), c(&parent), d(&parent), stranger;
  // Start reversed: d is the top-most child.
  EXPECT_TRUE(CBaseWnd::SetZOrder(&a, &b, &c, &d));
  const auto children = parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Children are listed bottom to top.
  EXPECT_LT(children.indexOf(&b), children.indexOf(&a));
  EXPECT_LT(children.indexOf(&c), children.indexOf(&b));
  EXPECT_LT(children.indexOf(&d), children.indexOf(&c));
  // One widget that is not a sibling makes the whole call report failure and leave a trace.
  EXPECT_FALSE(CBaseWnd::SetZOrder(&a, &b, &stranger, &d));
  EXPECT_TRUE(LastDebugTrace().endsWith("$$@@4096$$@@CBaseWnd::SetZOrder fail")) << LastDebugTrace().toStdString();
}

// With no normal image the button stays without one and writes a trace. The trace is compared at
// its two ends, which leaves the varying middle open.
TEST(BaseWindow, MissingResourceBitmapIsTracedAndNull) {
  CButtonEx button;
  button.SetImages({}, {}, {}, {}, {});
  EXPECT_TRUE(button.ImageInUse(CButtonEx::kImageNormal).isNull());
  EXPECT_TRUE(LastDebugTrace().startsWith("$$@@BaseWnd(")) << LastDebugTrace().toStdString();
  EXPECT_TRUE(LastDebugTrace().endsWith("$$@@4096$$@@Fail LoadImage:0"));
}

TEST(BaseWindow, ControlOnABackBufferedLabelShowsTheLabelBehindIt) {
  MessageWidget root;
  root.resize(100, 40);
  CStaticEx label(&root);
  label.skinFlags |= SKIN_BACKBUFFER;
  QImage picture = Solid(100, 40, qRgb(0, 0, 0));
  for (int x = 0; x < 100; ++x) picture.setPixel(x, 0, qRgb(x, 100, 50));
  for (int y = 1; y < 40; ++y) picture.setPixel(0, y, qRgb(0, 0, 0));
  QImage stripes = Solid(100, 40, qRgb(30, 60, 90));
  for (int x = 0; x < 100; ++x) stripes.setPixel(x, 0, qRgb(x, 100, 50));
  label.SetImages(stripes, {}, {});
  label.Create(&root, QRect(0, 0, 100, 40), ID_VIEW_BOTTOM_BAR);
  CButtonEx button(&label);
  QImage round = Solid(10, 10, qRgb(250, 250, 0));
  round.setPixel(0, 0, kKeyRgb);
  button.SetImages(round, {}, {}, {}, {});
  button.Create(&label, QRect(30, 0, 10, 10), ID_PLAY);
  root.show();
  const QImage shot = Render(&root);
  EXPECT_EQ(shot.pixel(30, 0), qRgb(30, 100, 50)) << "key pixel shows the label behind";
  EXPECT_EQ(shot.pixel(31, 0), qRgb(250, 250, 0));
  // The label's back buffer is what its children take their background from.
  EXPECT_EQ(label.BackBuffer().pixel(30, 0), qRgb(30, 100, 50));
}

// --- slider -------------------------------------------------------------

TEST(SliderGeometry, ThumbAndPositionArithmetic) {
  // The thumb can travel 200 - 20 = 180 pixels for 100 positions. Position 50 gives 50 x 180 / 100
  // = 90, and position 1 gives 1.8, cut to 1.
  SliderGeometry g;
  g.client = QRect(0, 0, 200, 20);
  g.thumbWidth = 20;
  g.thumbHeight = 16;
  struct {
    int position;
    int left, right;
  } thumbs[] = {{0, 0, 20}, {100, 180, 200}, {50, 90, 110}, {1, 1, 21}};
  for (const auto& t : thumbs) {
    // QRect::right() is left + width - 1, so the checks add the width to get the column just past
    // the thumb.
    const QRect r = g.ThumbRect(t.position);
    EXPECT_EQ(r.left(), t.left) << t.position;
    EXPECT_EQ(r.left() + r.width(), t.right) << t.position;
    EXPECT_EQ(r.height(), 16);
  }
  struct {
    int x, position;
  } points[] = {{110, 55}, {10, 0}, {100, 50}, {190, 100}, {0, -5}, {199, 105}};
  // The pointer stands for the thumb's centre: x = 110 gives (110 - 10) x 100 / 180 = 55.5, cut to
  // 55. Points beyond the ends give -5 or 105, so limiting the result is left to the caller.
  for (const auto& p : points) EXPECT_EQ(g.PositionAt(p.x), p.position) << p.x;
  // Track margins keep the ends free; the thumb centre gives its position back.
  g.trackLeft = 10;
  g.trackRight = 30;
  // The margins leave 200 - 10 - 30 = 160 pixels, of which the thumb can travel 140. At position
  // 100 it covers 150 up to 170.
  EXPECT_EQ(g.ThumbRect(0).left(), 10);
  EXPECT_EQ(g.ThumbRect(100).left() + g.ThumbRect(100).width(), 170);
  for (int pos : {0, 13, 50, 99, 100}) {
    const QRect r = g.ThumbRect(pos);
    // Cutting fractions both ways can lose one step. Position 13 puts the thumb at 10 + 18 = 28
    // with its centre at 38, and (38 - 20) x 100 / 140 = 12.8 comes back as 12.
    EXPECT_NEAR(g.PositionAt(r.left() + r.width() / 2), pos, 1) << pos;
  }
}

TEST(Slider, SetRangeMaxClampsThePosition) {
  struct {
    // A position above the new maximum is pulled down to it (80 with 50 gives 50), and one below
    // it stays. A negative maximum becomes 0, and a larger one does not move the thumb.
    int position, newMax, wantMax, wantPos;
  } cases[] = {{80, 50, 50, 50}, {30, 50, 50, 30}, {30, -4, 0, 0}, {100, 200, 200, 100}};
  for (const auto& c : cases) {
    CSliderCtrlEx slider;
    slider.SetPos(c.position);
    slider.SetRangeMax(c.newMax);
    EXPECT_EQ(slider.GetRangeMax(), c.wantMax);
    EXPECT_EQ(slider.GetRangeMin(), 0);
    EXPECT_EQ(slider.GetPos(), c.wantPos);
  }
  CSliderCtrlEx slider;
  // A new slider runs from 0 to 100, so positions outside that are brought to the nearer end.
  slider.SetPos(500);
  EXPECT_EQ(slider.GetPos(), 100);
  slider.SetPos(-3);
  EXPECT_EQ(slider.GetPos(), 0);
}

TEST(Slider, PressJumpsDragSendsTrackCodesReleaseSendsEnd) {
  MessageWidget parent;
  MessageRecorder owner;
  CSliderCtrlEx slider(&parent);
  slider.Create(&parent, QRect(0, 0, 200, 16), ID_PROGRESS);
  slider.notifyTarget = owner.Handle();
  slider.SetImages(SliderImages{Solid(20, 16, qRgb(255, 255, 255)), Solid(20, 16, qRgb(200, 200, 0)),
                                Solid(20, 16, qRgb(0, 0, 255)), {}, Solid(4, 16, qRgb(0, 120, 0))});
  parent.show();
  EXPECT_EQ(slider.cursor().shape(), Qt::PointingHandCursor);
  QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(110, 8));
  EXPECT_EQ(slider.GetPos(), 55);
  EXPECT_TRUE(owner.received.empty()) << "a press alone sends nothing";
  QTest::mouseMove(&slider, QPoint(100, 8));
  QTest::mouseMove(&slider, QPoint(-40, 8));
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(500, 8));
  ASSERT_EQ(owner.received.size(), 3u);
  const int codes[] = {SB_THUMBTRACK, SB_THUMBTRACK, SB_ENDSCROLL};
  const int positions[] = {50, 0, 100};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(owner.received[i].id, WM_HSCROLL);
    EXPECT_EQ(owner.received[i].wParam & 0xFFFF, codes[i]);
    EXPECT_EQ((owner.received[i].wParam >> 16) & 0xFFFF, positions[i]);
    EXPECT_EQ(owner.received[i].lParam, static_cast<LParam>(slider.Handle()));
  }
  // The played part of the track is tiled up to the thumb's centre.
  slider.SetPos(50);
  const QImage shot = Render(&slider);
  EXPECT_EQ(shot.pixel(40, 8), qRgb(0, 120, 0));
  EXPECT_EQ(shot.pixel(95, 8), qRgb(255, 255, 255));
}

// --- label --------------------------------------------------------------

TEST(LabelHitTest, CodesForEdgesCornersAndTheMiddleColumn) {
  const QSize size(100, 40);
  struct {
    std::uint32_t dragType;
    QPoint p;
    int code;
  } cases[] = {
      {kTitleGrips, {2, 2}, HTTOPLEFT},        {kTitleGrips, {97, 2}, HTTOPRIGHT},
      {kTitleGrips, {50, 2}, HTTOP},           {kTitleGrips, {2, 20}, HTLEFT},
      {kTitleGrips, {95, 20}, HTRIGHT},        {kTitleGrips, {50, 20}, HTCLIENT},
      {kTitleGrips, {2, 38}, HTLEFT},          {kTitleGrips, {50, 38}, HTCLIENT},
      {kBottomGrips, {2, 38}, HTBOTTOMLEFT},   {kBottomGrips, {97, 38}, HTBOTTOMRIGHT},
      {kBottomGrips, {50, 36}, HTBOTTOM},      {kGripBottom, {2, 38}, HTBOTTOM},
      {kGripLeft, {2, 2}, HTLEFT},             {kGripTop, {97, 2}, HTTOP},
      {kGripRight, {94, 20}, HTCLIENT},        {kGripRight, {95, 20}, HTRIGHT},
      {kGripMiddle, {45, 20}, HTMIDDLECOLUMN}, {kGripMiddle, {56, 20}, HTCLIENT},
      {kTitleGrips, {-1, 5}, HTNOWHERE},       {kTitleGrips, {100, 5}, HTNOWHERE},
      {0, {2, 2}, HTCLIENT},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StaticHitTest(size, c.dragType, c.p), c.code)
        << "dragType " << c.dragType << " at " << c.p.x() << "," << c.p.y();
  EXPECT_EQ(StaticHitTest(QSize(8, 40), kGripMiddle, QPoint(0, 20)), HTMIDDLECOLUMN);
  // The frame's 4 pixel borders: every column is the grip side's.
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(StaticHitTest(QSize(4, 40), kGripRight, QPoint(x, 20)), HTRIGHT) << x;
    EXPECT_EQ(StaticHitTest(QSize(4, 40), kGripRight, QPoint(x, 1)), HTRIGHT) << x;
    EXPECT_EQ(StaticHitTest(QSize(4, 40), kGripLeft, QPoint(x, 20)), HTLEFT) << x;
  }
}

TEST(Label, ThreePartBarTilesStartMiddlesAndEnd) {
  QImage middle = Solid(7, 10, qRgb(80, 80, 80));
  // A green first column marks where each copy of the middle part begins, so a wrong starting
  // point or gap shows up.
  for (int y = 0; y < 10; ++y) middle.setPixel(0, y, qRgb(0, 200, 0));
  CStaticEx label;
  label.skinFlags |= LBL_THREE_PART;
  label.SetImages(Solid(20, 10, qRgb(200, 0, 0)), middle, Solid(30, 10, qRgb(0, 0, 200)));
  // The ends take 20 and 30 of the 300 columns. The 250 between them hold 35 full copies of 7 and
  // leave 5 columns over.
  label.resize(300, 10);
  const QImage shot = Render(&label);
  for (int x = 0; x < 300; ++x) {
    QRgb want = x < 20 ? qRgb(200, 0, 0) : x >= 270 ? qRgb(0, 0, 200)
                : (x - 20) % 7 == 0 ? qRgb(0, 200, 0) : qRgb(80, 80, 80);
    ASSERT_EQ(shot.pixel(x, 5), want) << x;
  }
  // The last middle copy starts at 265 and is cut to 5 columns.
  EXPECT_EQ(shot.pixel(265, 5), qRgb(0, 200, 0));
  EXPECT_EQ(shot.pixel(269, 5), qRgb(80, 80, 80));
}

TEST(Label, TextEndsInEllipsisWhenTooLong) {
  CStaticEx label;
  label.skinFlags |= LBL_TEXT;
  label.SetImages(Solid(60, 20, qRgb(0, 0, 0)), {}, {});
  label.resize(60, 20);
  // White on a black image, so a light pixel can only come from the text.
  label.textColor = MakeColorRef(255, 255, 255);
  label.SetWindowText("A rather long recording name.mp4");
  const QFontMetrics metrics(label.TextFont());
  // The shortened text is worked out here with the label's own font and width. Qt uses three dots
  // where the font has no ellipsis character, so both endings are accepted.
  const QString shown = metrics.elidedText(label.WindowText(), Qt::ElideRight, 60);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith("...")) << shown.toStdString();
  const QImage shot = Render(&label);
  int lit = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) lit += qRed(shot.pixel(x, y)) > 128;
  EXPECT_GT(lit, 10);
  // Without a start image nothing is drawn, text included.
  CStaticEx bare;
  bare.skinFlags |= LBL_TEXT;
  bare.resize(60, 20);
  bare.SetWindowText("text");
  QImage empty(60, 20, QImage::Format_ARGB32_Premultiplied);
  empty.fill(Qt::transparent);
  // Rendered without the window background on a transparent image, so a pixel that is still 0
  // means that the label painted nothing there.
  bare.render(&empty, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(empty.pixel(30, 10), 0u);
}

TEST(Label, GripCursorsAndDragging) {
  QWidget frame;
  frame.setGeometry(100, 100, 300, 200);
  MessageRecorder view;
  CStaticEx border(&frame);
  border.Create(&frame, QRect(0, 0, 100, 40), ID_VIEW_RIGHT_BORDER);
  border.dragType = kGripRight;
  border.dragTarget = &frame;
  border.notifyTarget = view.Handle();
  frame.show();
  QTest::mouseMove(&border, QPoint(97, 20));
  EXPECT_EQ(border.cursor().shape(), Qt::ArrowCursor) << "no cursor change without LBL_GRIP";
  border.skinFlags |= LBL_GRIP;
  QTest::mouseMove(&border, QPoint(96, 20));
  EXPECT_EQ(border.cursor().shape(), Qt::SizeHorCursor);
  QTest::mouseMove(&border, QPoint(50, 20));
  EXPECT_EQ(border.cursor().shape(), Qt::ArrowCursor);

  // Without LBL_GRIP a drag inside moves nothing.
  border.skinFlags &= ~LBL_GRIP;
  const QPoint start = frame.pos();
  QTest::mousePress(&border, Qt::LeftButton, {}, QPoint(50, 20));
  QTest::mouseMove(&border, QPoint(70, 30));
  QTest::mouseRelease(&border, Qt::LeftButton, {}, QPoint(70, 30));
  EXPECT_EQ(frame.pos(), start);
  border.skinFlags |= LBL_GRIP;
  view.received.clear();

  // A press on the edge tells the edge with the press.
  struct EdgeAtPress : MessageRecorder {
    int edge = -1;
    std::intptr_t OnWindowMessage(int id, WParam w, LParam l) override {
      if (id == WM_LBUTTONDOWN) edge = LabelHitCode(w);
      return MessageRecorder::OnWindowMessage(id, w, l);
    }
  } edgeView;
  border.notifyTarget = edgeView.Handle();
  QTest::mousePress(&border, Qt::LeftButton, {}, QPoint(97, 20));
  EXPECT_EQ(edgeView.edge, HTRIGHT);
  border.notifyTarget = view.Handle();
  QTest::mouseRelease(&border, Qt::LeftButton, {}, QPoint(97, 20));
  view.received.clear();
  QTest::mousePress(&border, Qt::LeftButton, {}, QPoint(97, 20));
  ASSERT_EQ(view.received.size(), 1u);
  EXPECT_EQ(LabelHitCode(view.received[0].wParam), HTRIGHT);
  EXPECT_TRUE(LabelButtonDown(view.received[0].wParam));
  EXPECT_EQ(view.received[0].id, WM_LBUTTONDOWN);
  EXPECT_EQ(PointFromLParam(view.received[0].lParam), QPoint(97, 20));
  QTest::mouseMove(&border, QPoint(120, 20));
  QTest::mouseRelease(&border, Qt::LeftButton, {}, QPoint(120, 20));
  ASSERT_EQ(view.received.size(), 3u);
  EXPECT_EQ(view.received[1].id, WM_MOUSEMOVE);
  EXPECT_EQ(view.received[2].id, WM_LBUTTONUP);
  // The move and the release tell the same edge; only the move has the button down.
  EXPECT_EQ(view.received[1].wParam, LabelMouseWParam(true, HTRIGHT));
  EXPECT_EQ(view.received[2].wParam, LabelMouseWParam(false, HTRIGHT));

  // Dragging the inside of a title bar moves the frame, keeping its size.
  CStaticEx title(&frame);
  title.Create(&frame, QRect(0, 50, 200, 30), ID_VIEW_TITLE_BAR);
  title.dragType = kTitleGrips;
  title.dragTarget = &frame;
  title.skinFlags |= LBL_GRIP;
  const QPoint before = frame.pos();
  const QSize size = frame.size();
  QTest::mousePress(&title, Qt::LeftButton, {}, QPoint(50, 15));
  QTest::mouseMove(&title, QPoint(80, 25));
  QTest::mouseRelease(&title, Qt::LeftButton, {}, QPoint(80, 25));
  EXPECT_EQ(frame.pos(), before + QPoint(30, 10));
  EXPECT_EQ(frame.size(), size);
}

}  // namespace
