// The defog dialog driven as a real widget on the built skin: fit, zoom, pan,
// the strength slider, save and print.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QScreen>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "imagetools/defog_dlg.h"
#include "imagetools/print_bitmap.h"
#include "imagetools/defog_image.h"
#include "imagetools/foggy_scene.h"
#include "platform/scripted_dialogs.h"
#include "skin/archive_key.h"
#include "skin/controls/button_ex.h"
#include "skin/controls/slider_ctrl_ex.h"
#include "skin/controls/static_ex.h"
#include "skin/local_strings.h"
#include "skin/res_storage.h"
#include "support/built_skin.h"
#include "support/message_recorder.h"
#include "support/test_paths.h"
#include "support/test_process.h"

namespace {

// Drives the defog dialog with synthetic mouse and key events and checks its view, strength label,
// shown picture and the questions it asks. The strings and the skin archive are loaded once for
// the suite, while each test gets a fresh dialog whose processor records the strengths it is
// given. Letting go of the slider above 0 only queues the processing, so a test has to call Drain
// before it looks at the result. Answers to save and print questions are queued before the command
// that asks them. The view arithmetic is tested apart, without a widget.
QImage Scene(int width = 1280, int height = 720) {
  return ImageFromBgr(MakeFoggyScene(width, height)).convertToFormat(QImage::Format_RGB32);
}

// Same pixels whatever the storage format.
bool SamePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() &&
         a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class DefogDialog : public BuiltSkinTest {
 protected:
  void SetUp() override {
    dlg = std::make_unique<DefogDlg>(nullptr, *storage, kLangEnglish, dialogs);
    // Set before the first show: Qt then treats the dialog as visible, so isVisible() and grab()
    // work, but no window appears on the desktop.
    dlg->setAttribute(Qt::WA_DontShowOnScreen);
    // The processor notes the strength and the cursor, then returns the test's own result if
    // processorResult is set and the real defogging otherwise. It reads processorResult at each
    // call, so a test may set it after SetUp.
    dlg->SetProcessor([this](const QImage& picture, double strength) {
      processed.push_back(strength);
      // Recorded only while an override cursor is active; without a busy cursor the list stays
      // empty and the comparison in the slider test fails.
      if (QApplication::overrideCursor()) cursorsWhileProcessing.push_back(QApplication::overrideCursor()->shape());
      return processorResult ? processorResult(picture, strength) : DefogImage(picture, strength);
    });
  }

  // The slider dragged as the mouse does: press on the thumb, move to each
  // position, and (unless told otherwise) let go at the last.
  void DragStrength(std::initializer_list<int> positions, bool release = true) {
    CSliderCtrlEx* slider = dlg->StrengthSlider();
    const SliderGeometry g = slider->Geometry();
    // Inverts PositionAt by scanning the slider from the left for the first x that gives the
    // position. Clamping makes pixels beyond either end of the travel count as 0 or the maximum. A
    // position that no pixel reaches is reported as a failure, and 0 is returned.
    auto xOf = [&](int p) {
      for (int x = 0; x < slider->width(); ++x)
        if (std::clamp(g.PositionAt(x), 0, slider->GetRangeMax()) == p) return x;
      ADD_FAILURE() << "no x for position " << p;
      return 0;
    };
    const int y = slider->height() / 2;
    // The thumb is looked up at the moment of the press, so a second drag starts where the
    // previous one left it.
    QTest::mousePress(slider, Qt::LeftButton, {}, slider->ThumbRect().center());
    for (int p : positions) QTest::mouseMove(slider, QPoint(xOf(p), y));
    // Reads the last element, so the list must not be empty when the button is released.
    if (release) QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(xOf(*(positions.end() - 1)), y));
  }

  // Turns a point relative to the picture area into dialog coordinates: with the area at (8, 44),
  // (100, 100) becomes (108, 144).
  QPoint AreaPoint(int x, int y) const { return dlg->PictureArea().topLeft() + QPoint(x, y); }

  ScriptedDialogs dialogs;
  // Declared after dialogs and so destroyed before it, because the dialog is built on that object
  // and asks its questions through it.
  std::unique_ptr<DefogDlg> dlg;
  std::vector<double> processed;
  std::vector<Qt::CursorShape> cursorsWhileProcessing;
  std::function<QImage(const QImage&, double)> processorResult;
};

TEST(DefogViewArithmetic, FitZoomAndPan) {
  struct FitCase {
    QSize area, picture;
    double zoom;
    int panY;
  };
  // The zoom is the area's width over the picture's width; the height plays no part. 640 / 1280
  // gives 0.5 and a height of 360, so panY is (480 - 360) / 2 = 60. A 640 x 480 picture in a 640 x
  // 200 area keeps zoom 1.0 and overhangs at top and bottom instead of shrinking.
  const FitCase fits[] = {
      {{640, 480}, {1280, 720}, 0.5, 60},     // centred vertically
      {{784, 444}, {1280, 720}, 0.6125, 1},   // 441 high: (444 - 441) / 2 truncated
      {{640, 200}, {640, 480}, 1.0, -140},    // taller than the area: above its top
      {{640, 201}, {640, 480}, 1.0, -139},    // -139.5 truncated towards zero
  };
  for (const FitCase& c : fits) {
    DefogView start;
    // A leftover pan, so that the check for 0 proves the fit resets it.
    start.panX = 33;
    const DefogView v = FitDefogView(start, c.area, c.picture);
    EXPECT_DOUBLE_EQ(v.zoom, c.zoom) << c.area.width() << "x" << c.area.height();
    EXPECT_EQ(v.panX, 0);
    EXPECT_EQ(v.panY, c.panY);
  }
  // An empty picture keeps the view.
  EXPECT_DOUBLE_EQ(FitDefogView(DefogView{}, {640, 480}, {}).zoom, 0.5);

  struct ZoomCase {
    double from;
    bool in;
    double to;
  };
  // One step is 0.1 and the floor is 0.2: 0.25 - 0.1 = 0.15 is raised to 0.2. Going from 5.0 to
  // 5.1 shows that zooming in does not stop at 5.
  const ZoomCase zooms[] = {{0.25, false, 0.2}, {0.2, false, 0.2}, {0.5, false, 0.4},
                            {0.2, true, 0.3},   {5.0, true, 5.1}};
  for (const ZoomCase& c : zooms) {
    DefogView v;
    v.zoom = c.from;
    // Steps of 0.1 are not exact in binary, hence a tolerance instead of equality.
    EXPECT_NEAR((c.in ? ZoomDefogViewIn(v) : ZoomDefogViewOut(v)).zoom, c.to, 1e-12) << c.from;
  }
  DefogView v;
  v.zoom = 0.25;
  v = ZoomDefogViewOut(ZoomDefogViewOut(v));
  EXPECT_DOUBLE_EQ(v.zoom, 0.2) << "stays at the floor";

  // The pointer's movement is added to the pan unscaled by the zoom: (-10, +30) turns (10, 20)
  // into (0, 50).
  const DefogView moved = PanDefogView(DefogView{0.5, 10, 20}, {100, 100}, {90, 130});
  EXPECT_EQ(moved.panX, 0);
  EXPECT_EQ(moved.panY, 50);
  // The pan is the top left corner as it stands, negative values included, and the size is the
  // picture's times the zoom.
  EXPECT_EQ(DefogTargetRect(DefogView{0.5, 7, -3}, {1280, 720}), QRect(7, -3, 640, 360));
}

TEST_F(DefogDialog, BuiltFromTheSkinWithTooltipsHiddenAndEmpty) {
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(dlg->size(), QSize(800, 560));
  EXPECT_EQ(dlg->PictureArea(), QRect(8, 44, 784, 444));
  EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(dlg->isModal());
  const std::pair<int, const char*> tooltips[] = {
      {ID_DEFOG_SAVE, "Save picture"},  {ID_DEFOG_PRINT, "Print picture"},
      {ID_DEFOG_CLOSE, "Close"},        {ID_DEFOG_ZOOM_IN, "Zoom in"},
      {ID_DEFOG_ZOOM_OUT, "Zoom out"},  {ID_DEFOG_FIT, "Fit to window"}};
  for (const auto& [id, text] : tooltips) {
    ASSERT_NE(dlg->Button(id), nullptr) << id;
    EXPECT_EQ(dlg->Button(id)->toolTip(), text);
    EXPECT_GT(dlg->Button(id)->width(), 0);
  }
  EXPECT_EQ(dlg->StrengthSlider()->GetRangeMax(), 15);
  EXPECT_EQ(dlg->StrengthSlider()->GetPos(), 0);
  EXPECT_EQ(dlg->StrengthText()->WindowText(), "0");
  EXPECT_DOUBLE_EQ(dlg->View().zoom, 0.5);

  // Without a picture the commands do nothing and the area is black.
  for (int id : {ID_DEFOG_SAVE, ID_DEFOG_PRINT, ID_DEFOG_ZOOM_IN})
    dlg->OnCommand(id);
  EXPECT_TRUE(dialogs.Questions().empty());
  EXPECT_DOUBLE_EQ(dlg->View().zoom, 0.5);
  dlg->show();
  const QImage shot = dlg->grab().toImage();
  EXPECT_EQ(shot.pixel(dlg->PictureArea().center()), qRgb(0, 0, 0));
}

TEST_F(DefogDialog, SetImageFitsAndButtonsZoomDownToTheFloor) {
  dlg->SetImage(Scene());
  dlg->ShowOnTop();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_DOUBLE_EQ(dlg->View().zoom, 784.0 / 1280);
  EXPECT_EQ(dlg->View().panY, 1);
  EXPECT_TRUE(SamePixels(dlg->ShownImage(), dlg->SourceImage()));

  CButtonEx* out = dlg->Button(ID_DEFOG_ZOOM_OUT);
  const QPoint middle(out->width() / 2, out->height() / 2);
  const double expected[] = {0.5125, 0.4125, 0.3125, 0.2125, 0.2, 0.2};
  for (double zoom : expected) {
    QTest::mouseClick(out, Qt::LeftButton, {}, middle);
    DrainEvents();
    EXPECT_NEAR(dlg->View().zoom, zoom, 1e-9);
  }
  QTest::mouseClick(dlg->Button(ID_DEFOG_ZOOM_IN), Qt::LeftButton, {}, middle);
  DrainEvents();
  EXPECT_NEAR(dlg->View().zoom, 0.3, 1e-9);

  // The shown picture is drawn smoothly where the view puts it.
  const QImage shot = dlg->grab().toImage();
  const QRect target = DefogTargetRect(dlg->View(), {1280, 720}).translated(dlg->PictureArea().topLeft());
  const QImage expectedPicture = dlg->ShownImage().scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_EQ(shot.pixel(target.center()), expectedPicture.pixel(target.center() - target.topLeft()));
  EXPECT_EQ(shot.pixel(target.bottomRight() + QPoint(5, 5)), qRgb(0, 0, 0)) << "black beyond the picture";
}

TEST_F(DefogDialog, DraggingPansInsideThePictureAreaOnly) {
  dlg->SetImage(Scene());
  dlg->ShowOnTop();
  const DefogView start = dlg->View();
  QTest::mousePress(dlg.get(), Qt::LeftButton, {}, AreaPoint(100, 100));
  QTest::mouseMove(dlg.get(), AreaPoint(130, 120));
  QTest::mouseMove(dlg.get(), AreaPoint(135, 90));
  // The release moves the picture too: measured from the press at (100, 100) it gives +40 and -5,
  // where the last move alone would give +35 and -10.
  QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, AreaPoint(140, 95));
  EXPECT_EQ(dlg->View().panX, start.panX + 40);
  EXPECT_EQ(dlg->View().panY, start.panY - 5);

  // A press outside the area does not pan.
  const DefogView before = dlg->View();
  // This point lies left of and above the picture area. The press decides whether a pan begins, so
  // the later move and release inside the area change nothing.
  QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(4, 20));
  QTest::mouseMove(dlg.get(), AreaPoint(50, 50));
  QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, AreaPoint(60, 60));
  EXPECT_EQ(dlg->View().panX, before.panX);
  EXPECT_EQ(dlg->View().panY, before.panY);
}

TEST(DefogViewArithmetic, ZoomAboutAPointAndKeepThePictureInTheArea) {
  // The picture point under the pointer stays under it.
  const DefogView v{0.5, 10, 20};
  const DefogView in = ZoomDefogViewAt(v, true, {110, 70});  // picture point (200, 100)
  EXPECT_NEAR(in.zoom, 0.6, 1e-12);
  EXPECT_EQ(in.panX, 110 - 120);
  EXPECT_EQ(in.panY, 70 - 60);
  const DefogView out = ZoomDefogViewAt(in, false, {110, 70});
  EXPECT_EQ(out.panX, 10);
  EXPECT_EQ(out.panY, 20);

  struct Case {
    DefogView view;
    int panX, panY;
  };
  const QSize area(800, 450), picture(1280, 720);
  const Case cases[] = {
      {{0.5, 10, 20}, 10, 20},          // inside: unchanged
      {{0.5, 5000, 5000}, 736, 386},    // dragged off right and down: 64 pixels stay
      {{0.5, -5000, -5000}, -576, -296},  // off left and up (a 640 x 360 picture)
      {{2.0, -5000, 0}, -2496, 0},      // a picture larger than the area
      {{0.04, 900, 500}, 749, 422},     // a picture smaller than 64 pixels stays whole
  };
  for (const Case& c : cases) {
    const DefogView kept = KeepDefogViewInArea(c.view, area, picture);
    EXPECT_EQ(kept.panX, c.panX) << c.view.panX << " at " << c.view.zoom;
    EXPECT_EQ(kept.panY, c.panY) << c.view.panY << " at " << c.view.zoom;
    EXPECT_DOUBLE_EQ(kept.zoom, c.view.zoom);
  }
}

TEST_F(DefogDialog, TheWheelZoomsAboutThePointerAndDragsStopAtTheEdge) {
  dlg->SetImage(Scene());
  dlg->ShowOnTop();
  const DefogView start = dlg->View();
  const QPoint pointer = AreaPoint(300, 200);
  const QPoint inArea = pointer - dlg->PictureArea().topLeft();
  const QPointF under((inArea.x() - start.panX) / start.zoom, (inArea.y() - start.panY) / start.zoom);
  QWheelEvent wheel(pointer, dlg->mapToGlobal(pointer), {}, {0, 2 * QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(dlg.get(), &wheel);
  const DefogView zoomed = dlg->View();
  EXPECT_NEAR(zoomed.zoom, start.zoom + 2 * kDefogZoomStep, 1e-9);
  EXPECT_NEAR(zoomed.panX + under.x() * zoomed.zoom, inArea.x(), 1.0);
  EXPECT_NEAR(zoomed.panY + under.y() * zoomed.zoom, inArea.y(), 1.0);

  // Dragged far to the right: the picture stops with its edge in view.
  QTest::mousePress(dlg.get(), Qt::LeftButton, {}, AreaPoint(5, 100));
  for (int x = 50; x < dlg->PictureArea().width(); x += 50) QTest::mouseMove(dlg.get(), AreaPoint(x, 100));
  QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, AreaPoint(dlg->PictureArea().width() - 2, 100));
  QTest::mousePress(dlg.get(), Qt::LeftButton, {}, AreaPoint(5, 100));
  for (int x = 50; x < dlg->PictureArea().width(); x += 50) QTest::mouseMove(dlg.get(), AreaPoint(x, 100));
  QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, AreaPoint(dlg->PictureArea().width() - 2, 100));
  EXPECT_EQ(dlg->View().panX, dlg->PictureArea().width() - kDefogKeepVisible);
}

TEST_F(DefogDialog, DraggingTheSliderOnlyLabelsTheReleaseProcessesWithABusyCursor) {
  dlg->SetImage(Scene());
  dlg->ShowOnTop();
  DragStrength({3, 11, 8}, false);
  EXPECT_EQ(dlg->StrengthText()->WindowText(), "8");
  EXPECT_EQ(dlg->Strength(), 8);
  DrainEvents();
  EXPECT_TRUE(processed.empty()) << "dragging does not process";
  EXPECT_FALSE(dlg->ProcessingPending());

  DragStrength({8});
  EXPECT_TRUE(dlg->ProcessingPending()) << "processing waits for the idle thread";
  EXPECT_TRUE(processed.empty());
  DrainEvents();
  ASSERT_EQ(processed, std::vector<double>{8.0});
  EXPECT_EQ(cursorsWhileProcessing, std::vector<Qt::CursorShape>{Qt::WaitCursor});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(SamePixels(dlg->ShownImage(), DefogImage(dlg->SourceImage(), 8)));

  // Strengths start again from the untouched picture.
  DragStrength({5});
  DrainEvents();
  EXPECT_TRUE(SamePixels(dlg->ShownImage(), DefogImage(dlg->SourceImage(), 5)));
}

TEST_F(DefogDialog, ReleaseAtZeroRestoresAndRefits) {
  const QImage scene = Scene();
  dlg->SetImage(scene);
  dlg->ShowOnTop();
  const DefogView fitted = dlg->View();
  DragStrength({9});
  DrainEvents();
  dlg->OnCommand(ID_DEFOG_ZOOM_IN);
  QTest::mousePress(dlg.get(), Qt::LeftButton, {}, AreaPoint(100, 100));
  QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, AreaPoint(150, 130));
  ASSERT_FALSE(SamePixels(dlg->ShownImage(), scene));

  DragStrength({4, 0});
  EXPECT_FALSE(dlg->ProcessingPending());
  DrainEvents();
  EXPECT_EQ(processed.size(), 1u);
  EXPECT_TRUE(SamePixels(dlg->ShownImage(), scene));
  EXPECT_DOUBLE_EQ(dlg->View().zoom, fitted.zoom);
  EXPECT_EQ(dlg->View().panX, fitted.panX);
  EXPECT_EQ(dlg->View().panY, fitted.panY);
  EXPECT_EQ(dlg->StrengthText()->WindowText(), "0");
  EXPECT_EQ(dlg->StrengthSlider()->GetPos(), 0);
}

TEST_F(DefogDialog, FitRefitsTheViewAndKeepsTheStrengthOfTheShownPicture) {
  dlg->SetImage(Scene());
  const DefogView fitted = dlg->View();
  DragStrength({8});
  DrainEvents();
  const QImage eight = dlg->ShownImage();
  dlg->OnCommand(ID_DEFOG_ZOOM_IN);
  dlg->OnCommand(ID_DEFOG_ZOOM_IN);
  dlg->OnCommand(ID_DEFOG_FIT);
  EXPECT_DOUBLE_EQ(dlg->View().zoom, fitted.zoom);
  EXPECT_EQ(dlg->View().panY, fitted.panY);
  EXPECT_EQ(dlg->Strength(), 8);
  EXPECT_EQ(dlg->StrengthText()->WindowText(), "8");
  EXPECT_EQ(dlg->StrengthSlider()->GetPos(), 8);
  EXPECT_TRUE(SamePixels(dlg->ShownImage(), eight));

  // A new picture starts untouched at strength 0.
  dlg->SetImage(Scene(640, 360));
  EXPECT_EQ(dlg->Strength(), 0);
  EXPECT_EQ(dlg->StrengthText()->WindowText(), "0");
  EXPECT_DOUBLE_EQ(dlg->View().zoom, 784.0 / 640);
  EXPECT_TRUE(SamePixels(dlg->ShownImage(), dlg->SourceImage()));
}

TEST_F(DefogDialog, AnEmptyResultLeavesTheShownPicture) {
  dlg->SetImage(Scene());
  DragStrength({6});
  DrainEvents();
  const QImage six = dlg->ShownImage();
  processorResult = [](const QImage&, double) { return QImage(); };
  DragStrength({12});
  DrainEvents();
  EXPECT_EQ(processed.size(), 2u);
  EXPECT_TRUE(SamePixels(dlg->ShownImage(), six));
}

TEST_F(DefogDialog, SavesTheShownPictureAndNeverOverwrites) {
  QTemporaryDir dir;
  const QString taken = dir.filePath("taken.png");
  {
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
  }
  const QString path = dir.filePath("clear.png");
  dlg->SetImage(Scene());
  DragStrength({8});
  DrainEvents();
  dialogs.Answer(taken);
  dialogs.Answer(IDOK);
  dialogs.Answer(path);
  QTest::mouseClick(dlg->Button(ID_DEFOG_SAVE), Qt::LeftButton, {}, QPoint(20, 20));
  DrainEvents();

  ASSERT_EQ(dialogs.Questions().size(), 3u);
  const DialogQuestion& ask = dialogs.Questions()[0];
  EXPECT_EQ(ask.kind, DialogQuestion::Kind::SaveFile);
  EXPECT_EQ(ask.filter, "JPEG File (*.jpg)|*.jpg|Bitmap File (*.bmp)|*.bmp|PNG File (*.png)|*.png||");
  EXPECT_EQ(ask.initialName, "*.jpg");
  EXPECT_EQ(ask.defaultSuffix, "jpg");
  EXPECT_EQ(dialogs.MessageTexts(),
            QStringList{LoadLocalString(205, kLangEnglish) + " (" + taken + ")"});
  EXPECT_EQ(dialogs.Questions()[2].kind, DialogQuestion::Kind::SaveFile);
  EXPECT_TRUE(dialogs.Mismatches().isEmpty());

  QFile kept(taken);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "keep me");
  const QImage saved(path);
  ASSERT_FALSE(saved.isNull());
  EXPECT_TRUE(SamePixels(saved, DefogImage(dlg->SourceImage(), 8)));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no leftovers";
}

TEST_F(DefogDialog, PrintsOneLandscapePageOffTheTopMostLayerMeanwhile) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("defog.pdf");
  dlg->SetImage(Scene());
  dlg->ShowOnTop();
  bool topMostDuringDialog = true;
  bool visibleDuringDialog = false;
  dialogs.Answer(ScriptedDialogs::PrintAnswer([&](QPrinter& printer) {
    topMostDuringDialog = dlg->windowFlags() & Qt::WindowStaysOnTopHint;
    visibleDuringDialog = dlg->isVisible();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    return true;
  }));
  dlg->OnCommand(ID_DEFOG_PRINT);
  EXPECT_FALSE(topMostDuringDialog);
  EXPECT_TRUE(visibleDuringDialog);
  EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(dlg->isVisible());
  ASSERT_TRUE(QFile::exists(pdf));
  const QString info = ToolOutput("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(info);
  ASSERT_TRUE(size.hasMatch());
  EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape";
}

TEST_F(DefogDialog, AFailedPrintIsTold) {
  QTemporaryDir dir;
  const QString nowhere = dir.filePath("missing/defog.pdf");
  dlg->SetImage(Scene());
  dlg->ShowOnTop();
  dialogs.Answer(ScriptedDialogs::PrintAnswer([&](QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(nowhere);
    return true;
  }));
  dlg->OnCommand(ID_DEFOG_PRINT);
  ASSERT_EQ(dialogs.MessageTexts().size(), 1);
  EXPECT_TRUE(dialogs.MessageTexts()[0].startsWith(LoadLocalString(kPrintFailedString, kLangEnglish)));
  EXPECT_TRUE(dialogs.MessageTexts()[0].contains(QDir::toNativeSeparators(nowhere)));
  EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(DefogDialog, FirstShownOverTheMiddleOfTheMainWindowThenWhereLeft) {
  QWidget frame;
  frame.setAttribute(Qt::WA_DontShowOnScreen);
  frame.setGeometry(200, 150, 1000, 700);
  frame.show();
  QWidget view(&frame);
  // The parent is an inner widget, yet the dialog is expected over the top-level window that holds
  // it.
  DefogDlg child(&view, *storage, kLangEnglish, dialogs);
  child.setAttribute(Qt::WA_DontShowOnScreen);
  child.SetImage(Scene(640, 360));
  child.ShowOnTop();
  // Centred on the frame, as far as the screen lets it.
  const QRect room = frame.screen()->availableGeometry();
  const QPoint centred = frame.frameGeometry().center() - QPoint(child.width() / 2, child.height() / 2);
  // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the upper bound from
  // falling below the lower one when the dialog is larger than the screen, since std::clamp needs
  // them in order; the left or top edge then wins.
  const QPoint expected(std::clamp(centred.x(), room.left(), std::max(room.left(), room.right() - child.width() + 1)),
                        std::clamp(centred.y(), room.top(), std::max(room.top(), room.bottom() - child.height() + 1)));
  // One pixel of slack for the rounding of halves in the centring.
  EXPECT_LE(std::abs(child.pos().x() - expected.x()), 1);
  EXPECT_LE(std::abs(child.pos().y() - expected.y()), 1);
  EXPECT_TRUE(room.contains(child.geometry()) || child.width() > room.width() || child.height() > room.height());
  // Only the first show centres the dialog; after a move, hiding and showing it must keep the new
  // place.
  child.move(30, 40);
  child.hide();
  child.ShowOnTop();
  EXPECT_EQ(child.pos(), QPoint(30, 40));
}

TEST_F(DefogDialog, CloseHidesAndKeepsThePictures) {
  dlg->SetImage(Scene(640, 360));
  dlg->ShowOnTop();
  QTest::mouseClick(dlg->Button(ID_DEFOG_CLOSE), Qt::LeftButton, {}, QPoint(10, 10));
  DrainEvents();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_TRUE(dlg->HasPicture());
  dlg->ShowOnTop();
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  EXPECT_FALSE(dlg->isVisible());
}

}  // namespace
