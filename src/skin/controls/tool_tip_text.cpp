#include "skin/controls/tool_tip_text.h"

#include <QFontMetrics>
#include <QTextDocument>

QString ToolTipMarkup(const QString& text, const QFont& font) {
  if (text.isEmpty() || Qt::mightBeRichText(text)) return text;
  const QFontMetrics metrics(font);
  bool fits = true;
  for (const QString& line : text.split('\n'))
    if (metrics.horizontalAdvance(line) > kToolTipMaxWidth) fits = false;
  if (fits) return text;
  // A table of a fixed width is what Qt's rich text wraps to; the paragraph
  // keeps the text's own spaces and line breaks.
  return QString("<table width='%1' cellspacing='0' cellpadding='0'><tr><td>"
                 "<p style='white-space:pre-wrap'>%2</p></td></tr></table>")
      .arg(kToolTipMaxWidth)
      .arg(text.toHtmlEscaped());
}
