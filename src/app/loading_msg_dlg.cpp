/*
 * Builds a fixed-size, frameless splash window with a picture on top and a text strip below, and
 * then takes progress as window messages. The constructor lays out everything once in pixels.
 * After that only the left label changes, through OnWindowMessage, while the version on the right
 * stays as it was set.
 */
#include "app/loading_msg_dlg.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "app/version_string.h"
#include "platform/message_ids.h"

namespace {
// 370 × 87 dialog units of the classic dialog font, in pixels; the picture
// fills the upper 370 × 70 units.
constexpr int kWidth = 555;
constexpr int kHeight = 141;
constexpr int kPictureHeight = 114;
constexpr int kTextMargin = 8;
}  // namespace

LoadingMsgDlg::LoadingMsgDlg(QWidget* parent)
    : MessageWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("LoadingMsgDlg");
  setFixedSize(kWidth, kHeight);
  // Without this attribute a custom widget class does not paint the style sheet's background and
  // border.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("LoadingMsgDlg { background: #15181d; border: 1px solid #3a4150; }"
                "QLabel { color: #c9d1dc; }");

  picture = new QLabel(this);
  // The inset of one pixel on the left, top and right keeps the border visible.
  picture->setGeometry(1, 1, kWidth - 2, kPictureHeight);
  picture->setPixmap(QPixmap(":/app/splash.png").scaled(kWidth - 2, kPictureHeight,
                                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

  // The strip gets what the picture leaves, less 4 pixels above and below: top 114 + 4 = 118,
  // height 141 - 118 - 4 = 19.
  const int textTop = kPictureHeight + 4;
  const int textHeight = kHeight - textTop - 4;
  progressText = new QLabel("Waiting...", this);
  progressText->setGeometry(kTextMargin, textTop, kWidth * 2 / 3, textHeight);
  progressText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  versionText = new QLabel(this);
  versionText->setGeometry(kWidth * 2 / 3, textTop, kWidth / 3 - kTextMargin, textHeight);
  versionText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  versionText->setText("Version: " + GetVersionString("FileVersion"));

  // Centred on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(kWidth / 2, kHeight / 2));
  }
}

std::intptr_t LoadingMsgDlg::OnWindowMessage(int id, WParam, LParam lParam) {
  if (id == WM_LOADING_TEXT && lParam) {
    // lParam is the address of a zero-terminated UTF-16 text; fromUtf16 copies it, so the label
    // does not depend on the sender's buffer afterwards.
    progressText->setText(QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam)));
    progressText->repaint();  // progress is sent while the UI thread is busy loading
  }
  return 0;
}
