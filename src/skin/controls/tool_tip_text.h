#pragma once
// The text a skinned control's tip shows: tips wrap at kToolTipMaxWidth.
#include <QFont>
#include <QString>

inline constexpr int kToolTipMaxWidth = 200;

// Plain text that fits on one line of kToolTipMaxWidth pixels in `font`, and
// text that is rich already, stay as they are; longer plain text becomes
// escaped rich text that wraps at that width and keeps its line breaks.
QString ToolTipMarkup(const QString& text, const QFont& font);
