// The window's font: the desktop's sans-serif face at 11 pixels, narrowed
// only as far as the fixed layout needs for every caption to fit.
#pragma once

#include <QFont>

class QWidget;

QFont DesktopSansFont();

// True when the widget's caption fits its width in its current font.
bool CaptionFits(const QWidget& widget);

// Narrows the form's font step by step until every caption below it fits;
// the widest font that fits wins.
void NarrowFontToFit(QWidget& form);
