#include "window/WindowFont.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

QFont DesktopSansFont() {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

namespace {

int CaptionWidth(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        // A push button's size hint has a minimum width of its own; only the
        // text and the button's margins matter here.
        const QStyle* style = button->style();
        const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                                 style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        return button->fontMetrics().horizontalAdvance(button->text()) + margins;
    }
    return widget.sizeHint().width();
}

bool HasCaption(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return !button->text().isEmpty();
    return false;
}

bool AllCaptionsFit(const QWidget& form) {
    for (const QWidget* child : form.findChildren<QWidget*>())
        if (HasCaption(*child) && !CaptionFits(*child)) return false;
    return true;
}

}  // namespace

bool CaptionFits(const QWidget& widget) { return CaptionWidth(widget) <= widget.width(); }

void NarrowFontToFit(QWidget& form) {
    constexpr int NarrowestStretch = 70;
    constexpr int StretchStep = 5;
    // Children that were given a font of their own (bold labels) follow the
    // form's family and stretch with it.
    const auto widgets = form.findChildren<QWidget*>();
    for (int stretch = 100; stretch >= NarrowestStretch; stretch -= StretchStep) {
        QFont font = form.font();
        font.setStretch(stretch);
        form.setFont(font);
        for (QWidget* child : widgets) {
            if (!child->testAttribute(Qt::WA_SetFont)) continue;
            QFont own = child->font();
            own.setStretch(stretch);
            child->setFont(own);
        }
        if (AllCaptionsFit(form)) return;
    }
}
