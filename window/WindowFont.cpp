#include "window/WindowFont.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

QFont DesktopSansFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

namespace {

constexpr int WidestStretch = 100;
constexpr int NarrowestStretch = 70;
constexpr int StretchStep = 5;

bool IsPushButton(const QWidget& widget) { return qobject_cast<const QPushButton*>(&widget) != nullptr; }

QString CaptionOf(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    return {};
}

// The caption's own width in a font, as the widget's size hint measures it.
int TextWidth(const QWidget& widget, const QFont& font, const QString& text) {
    const QFontMetrics metrics(font, &widget);
    if (IsPushButton(widget)) return metrics.horizontalAdvance(text);
    return metrics.size(Qt::TextShowMnemonic, text).width();
}

int CaptionWidth(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        // A push button's size hint has a minimum width of its own; only the
        // text and the button's margins matter here.
        const QStyle* style = button->style();
        const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                 style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        return TextWidth(*button, button->font(), button->text()) + margins;
    }
    return widget.sizeHint().width();
}

// A caption as measured once in the widget's font: what of its width is not
// text (margins, an indicator) stays the same in a narrower font.
struct TCaption {
    const QWidget* Widget;
    QString Text;
    QFont Font;
    int Room;       // the widget's width
    int TextRoom;   // of it, what the text may take
    int TextWidth;  // in the widget's font as it is
};

TCaption Measured(const QWidget& widget, QString text, int room) {
    const int textWidth = TextWidth(widget, widget.font(), text);
    const int fixed = CaptionWidth(widget) - TextWidth(widget, widget.font(), CaptionOf(widget));
    return {&widget, std::move(text), widget.font(), room, room - fixed, textWidth};
}

// The tightest first, so that a stretch too wide is told by one caption.
std::vector<TCaption> MeasureCaptions(const QWidget& form, const std::vector<TLaterCaption>& later) {
    std::vector<TCaption> captions;
    for (const QWidget* child : form.findChildren<QWidget*>()) {
        QString text = CaptionOf(*child);
        if (!text.isEmpty()) captions.push_back(Measured(*child, std::move(text), child->width()));
    }
    for (const TLaterCaption& caption : later)
        if (!caption.Text.isEmpty()) captions.push_back(Measured(*caption.Like, caption.Text, caption.Width));
    const auto slack = [](const TCaption& c) { return c.TextWidth > 0 ? double(c.TextRoom) / c.TextWidth : 1e9; };
    std::stable_sort(captions.begin(), captions.end(),
                     [&slack](const TCaption& a, const TCaption& b) { return slack(a) < slack(b); });
    return captions;
}

bool AllFitAt(const std::vector<TCaption>& captions, int stretch) {
    for (const TCaption& caption : captions) {
        QFont font = caption.Font;
        font.setStretch(stretch);
        if (TextWidth(*caption.Widget, font, caption.Text) > caption.TextRoom) return false;
    }
    return true;
}

int StretchOf(const QFont& font) { return font.stretch() == QFont::AnyStretch ? WidestStretch : font.stretch(); }

// A caption's width follows the stretch nearly in proportion; the widest
// stretch at which every caption fits is taken from that, from the widths at
// the stretch they were measured in, and confirmed in the fonts' metrics,
// one step either side as rounding needs.
int WidestFittingStretch(const std::vector<TCaption>& captions, int measuredStretch) {
    double scale = double(WidestStretch) / measuredStretch;
    for (const TCaption& caption : captions)
        if (caption.TextWidth > 0) scale = std::min(scale, double(caption.TextRoom) / caption.TextWidth);
    int stretch = std::clamp(int(scale * measuredStretch) / StretchStep * StretchStep, NarrowestStretch, WidestStretch);
    if (AllFitAt(captions, stretch)) {
        while (stretch < WidestStretch && AllFitAt(captions, stretch + StretchStep)) stretch += StretchStep;
    } else {
        while (stretch > NarrowestStretch) {
            stretch -= StretchStep;
            if (AllFitAt(captions, stretch)) break;
        }
    }
    return stretch;
}

}  // namespace

bool CaptionFits(const QWidget& widget) { return CaptionWidth(widget) <= widget.width(); }

void NarrowFontToFit(QWidget& form, const std::vector<TLaterCaption>& later) {
    const int stretch = WidestFittingStretch(MeasureCaptions(form, later), StretchOf(form.font()));
    // A font already at that stretch is not set again: a font set, even the
    // same, lays out anew every control it reaches.
    if (form.font().stretch() != stretch) {
        QFont font = form.font();
        font.setStretch(stretch);
        form.setFont(font);
    }
    // Children that were given a font of their own (bold labels) follow the
    // form's family and stretch with it.
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (!child->testAttribute(Qt::WA_SetFont) || child->font().stretch() == stretch) continue;
        QFont own = child->font();
        own.setStretch(stretch);
        child->setFont(own);
    }
}
