// The window's font: the desktop's sans-serif face at 11 pixels, narrowed
// only as far as the fixed layout needs for every caption to fit.
#pragma once

#include <QFont>
#include <QString>
#include <vector>

class QWidget;

// The caption of a control not made yet: measured as one like it would be,
// a made widget of the same kind and font.
struct TLaterCaption {
    QString Text;
    const QWidget* Like;
    int Width;
};

QFont DesktopSansFont();

// The stretch at which the window's captions fit in DejaVu Sans, the face
// installed with the program; with another face the narrowing walks from it.
constexpr int LikelyCaptionStretch = 75;

// True when the widget's caption fits its width in its current font.
bool CaptionFits(const QWidget& widget);

// Gives the form, and the children with a font of their own, the widest
// stretch from 100 down to 70 in steps of 5 at which every caption below the
// form fits (70 when none does), and every later caption with them. The
// captions are measured in their fonts' metrics, not by re-fonting the
// widgets, and the form is re-fonted once, or not at all when it is made in
// the stretch it needs.
void NarrowFontToFit(QWidget& form, const std::vector<TLaterCaption>& later = {});
