// The window's font narrowing against the search it replaced: every width
// from 100 down tried on the widgets themselves until every caption fits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "window/TForm1.h"
#include "window/WindowFont.h"

namespace {

// The reference result: tries 100, 95 and so on down to 70 on the real widgets and stops at the
// first, hence widest, stretch at which each caption fits. If none does, the form simply stays at
// 70.
void SearchedNarrowing(QWidget& form) {
    const auto widgets = form.findChildren<QWidget*>();
    for (int stretch = 100; stretch >= 70; stretch -= 5) {
        QFont font = form.font();
        font.setStretch(stretch);
        form.setFont(font);
        for (QWidget* child : widgets) {
            // Widgets without a font of their own follow the form's font set above. One that has
            // its own, such as the bold label, is given the stretch directly, keeping its weight.
            if (!child->testAttribute(Qt::WA_SetFont)) continue;
            QFont own = child->font();
            own.setStretch(stretch);
            child->setFont(own);
        }
        bool allFit = true;
        for (const QWidget* child : widgets) {
            // Only labels and buttons with a text count; an empty one cannot hold the search back.
            // Check boxes and radio buttons are QAbstractButtons too.
            const bool captioned =
                (qobject_cast<const QLabel*>(child) && !static_cast<const QLabel*>(child)->text().isEmpty()) ||
                (qobject_cast<const QAbstractButton*>(child) &&
                 !static_cast<const QAbstractButton*>(child)->text().isEmpty());
            if (captioned && !CaptionFits(*child)) allFit = false;
        }
        if (allFit) return;
    }
}

enum class TKind { Button, CheckBox, Radio, Label, BoldLabel };

struct TCaptionRow {
    TKind Kind;
    const char* Text;
    // The widget's width as a share of what the caption takes in the form's
    // font at full width, so that the table asks for every kind of narrowing.
    double Share;
};

// One form to build: its face, its size in pixels, and its captions from top to bottom.
struct TFontCase {
    const char* Family;
    int PixelSize;
    std::vector<TCaptionRow> Captions;
};

// The form becomes the widget's parent and so its owner. Only the bold label gets a font of its
// own, copied from the form's, so the form's font has to be set before this is called.
QWidget* MakeCaption(const TCaptionRow& row, QWidget& form) {
    const QString text = QString::fromUtf8(row.Text);
    QWidget* widget = nullptr;
    switch (row.Kind) {
    case TKind::Button: widget = new QPushButton(text, &form); break;
    case TKind::CheckBox: widget = new QCheckBox(text, &form); break;
    case TKind::Radio: widget = new QRadioButton(text, &form); break;
    case TKind::Label: widget = new QLabel(text, &form); break;
    case TKind::BoldLabel: {
        widget = new QLabel(text, &form);
        QFont bold = form.font();
        bold.setBold(true);
        widget->setFont(bold);
        break;
    }
    }
    return widget;
}

// Two forms alike, one for each way of narrowing.
std::unique_ptr<QWidget> MakeForm(const TFontCase& fontCase) {
    auto form = std::make_unique<QWidget>();
    QFont font(QString::fromUtf8(fontCase.Family));
    font.setPixelSize(fontCase.PixelSize);
    form->setFont(font);
    int y = 0;
    for (const TCaptionRow& row : fontCase.Captions) {
        QWidget* widget = MakeCaption(row, *form);
        // The font and style must be settled before the widget is measured, or the natural width
        // below could belong to another font.
        widget->ensurePolished();
        // A button is measured by its bare caption plus 12 pixels, the other kinds by their size
        // hint. A button caption 60 pixels wide gives 72, and a share of 0.8 makes the control 57
        // wide, the fraction being dropped.
        const int natural = row.Kind == TKind::Button
                                ? widget->fontMetrics().horizontalAdvance(QString::fromUtf8(row.Text)) + 12
                                : widget->sizeHint().width();
        widget->setGeometry(0, y, int(natural * row.Share), 20);
        y += 20;
    }
    return form;
}

// Counts the font changes sent to the objects it is installed on and lets them through, so the
// widgets still react to them.
class TFontChanges : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange) ++Count;
        return QObject::eventFilter(watched, event);
    }
};

const std::vector<TCaptionRow> WindowCaptions{{TKind::Button, "Batch file...", 1.0},
                                              {TKind::Radio, "Set as 1024*768 source image for OpenGL scalling", 0.9},
                                              {TKind::CheckBox, "32 Uncorrected colormap", 1.0},
                                              {TKind::Label, "(max: 4095)", 1.0},
                                              {TKind::BoldLabel, "Show details", 1.0}};

// The cases run from a form with room to spare, at shares of 1.2 and 1.5, to a label given 0.4 of
// its width, which would have to shrink far beyond the last step of 70.
const TFontCase FontCases[] = {
    {"Sans Serif", 11, WindowCaptions},
    {"Sans Serif", 11, {{TKind::Label, "Everything fits", 1.2}, {TKind::Button, "Open...", 1.5}}},
    {"Sans Serif", 13, {{TKind::CheckBox, "128 Additive alpha", 0.93}, {TKind::Button, "Save", 1.0}}},
    {"Sans Serif", 11, {{TKind::Button, "Batch file...", 0.8}, {TKind::BoldLabel, "Show details", 0.97}}},
    {"Serif", 12, {{TKind::Radio, "Set effect flags", 0.85}, {TKind::Label, "Value", 0.95}}},
    {"Monospace", 11, {{TKind::CheckBox, "64 Bloom effect", 0.82}, {TKind::BoldLabel, "/tmp/effect.pal", 0.9}}},
    {"Sans Serif", 11, {{TKind::Radio, "Set texture flags ", 0.97}}},
    {"Sans Serif", 11, {{TKind::Label, "Nothing is narrow enough for this", 0.4}}},
};

}  // namespace

TEST(WindowFontTest, ChoosesTheWidthTheSearchChoseWithOneChangeOfFont) {
    for (const TFontCase& fontCase : FontCases) {
        SCOPED_TRACE(testing::Message() << fontCase.Family << " " << fontCase.PixelSize << "px, "
                                        << fontCase.Captions.front().Text);
        // Each way of narrowing gets its own form built from the same case, since the search
        // changes the fonts of the form it works on.
        const auto searched = MakeForm(fontCase);
        SearchedNarrowing(*searched);
        const auto narrowed = MakeForm(fontCase);
        TFontChanges changes;
        // Installed after MakeForm, so the font set while building is not counted, and on the form
        // alone, so changes passed on to its children are not counted either.
        narrowed->installEventFilter(&changes);
        NarrowFontToFit(*narrowed);

        EXPECT_EQ(narrowed->font(), searched->font());
        EXPECT_EQ(narrowed->font().stretch(), searched->font().stretch());
        const auto searchedChildren = searched->findChildren<QWidget*>();
        const auto narrowedChildren = narrowed->findChildren<QWidget*>();
        // Stops here on a mismatch, because the loop below uses one index for both lists.
        ASSERT_EQ(narrowedChildren.size(), searchedChildren.size());
        for (qsizetype i = 0; i < narrowedChildren.size(); ++i) {
            EXPECT_EQ(narrowedChildren[i]->font(), searchedChildren[i]->font()) << i;
            EXPECT_EQ(narrowedChildren[i]->sizeHint(), searchedChildren[i]->sizeHint()) << i;
        }
        // One change is expected in each case, whether the form ends at 100 or at 70; trying the
        // steps on the form itself would send more.
        EXPECT_EQ(changes.Count, 1);
    }
}

// The last caption belongs to a control not made yet: measured by a made one
// of the same kind, it narrows the font as the made control would.
TEST(WindowFontTest, ALaterCaptionNarrowsAsItsControlWould) {
    const TFontCase cases[] = {
        {"Sans Serif",
         11,
         {{TKind::Label, "Value", 1.0},
          {TKind::CheckBox, "16 Flag4", 1.0},
          {TKind::CheckBox, "32 Uncorrected colormap", 0.8}}},
        {"Serif", 12, {{TKind::Label, "Value", 1.0}, {TKind::Label, "(max: 4095)", 0.85}}},
        {"Sans Serif", 13, {{TKind::Button, "Save", 1.0}, {TKind::Button, "Batch file...", 0.9}}},
    };
    for (const TFontCase& fontCase : cases) {
        SCOPED_TRACE(fontCase.Captions.back().Text);
        const auto searched = MakeForm(fontCase);
        SearchedNarrowing(*searched);
        // The controls are direct children in the order they were made, so the last one belongs to
        // the last caption.
        const QWidget* laterControl = searched->findChildren<QWidget*>().back();
        const QString laterText = QString::fromUtf8(fontCase.Captions.back().Text);

        // The same form without its last caption stands for the window before the later control
        // exists.
        TFontCase madeNow = fontCase;
        madeNow.Captions.pop_back();
        const auto without = MakeForm(madeNow);
        NarrowFontToFit(*without);
        // Keeps the case meaningful: if the captions already made forced the same stretch, the
        // final comparison would pass even with the later caption ignored.
        ASSERT_GT(without->font().stretch(), searched->font().stretch()) << "the later caption is the narrowest";

        // A new form, since the one above has already been narrowed.
        const auto narrowed = MakeForm(madeNow);
        // The first control already made of the later caption's kind. Child i belongs to caption
        // i, so in the first case the check box at index 1, "16 Flag4", measures "32 Uncorrected
        // colormap".
        const QWidget* like = nullptr;
        for (std::size_t i = 0; i < madeNow.Captions.size(); ++i)
            if (madeNow.Captions[i].Kind == fontCase.Captions.back().Kind && !like)
                like = narrowed->findChildren<QWidget*>()[qsizetype(i)];
        ASSERT_NE(like, nullptr);
        // The width was fixed by MakeForm at full stretch, and the search changes fonts without
        // changing geometry, so it is still the width the later control would get.
        NarrowFontToFit(*narrowed, {{laterText, like, laterControl->width()}});
        EXPECT_EQ(narrowed->font(), searched->font());
        EXPECT_EQ(narrowed->font().stretch(), searched->font().stretch());
    }
}

// The form may be made at any stretch: it ends where the search from full
// width ends.
TEST(WindowFontTest, EndsWhereTheSearchEndsFromTheStretchTheFormIsMadeIn) {
    for (const int madeIn : {70, 75, 85, 100}) {
        for (const TFontCase& fontCase : FontCases) {
            SCOPED_TRACE(testing::Message() << "made at " << madeIn << ", " << fontCase.Family << " "
                                            << fontCase.PixelSize << "px, " << fontCase.Captions.front().Text);
            const auto searched = MakeForm(fontCase);
            SearchedNarrowing(*searched);
            const auto narrowed = MakeForm(fontCase);
            // Set after MakeForm, so the controls keep the widths measured at full stretch. A form
            // made at 70 whose captions fit at 100 must therefore widen again, not only narrow.
            QFont font = narrowed->font();
            font.setStretch(madeIn);
            narrowed->setFont(font);
            NarrowFontToFit(*narrowed);
            EXPECT_EQ(narrowed->font().stretch(), searched->font().stretch());
            const auto searchedChildren = searched->findChildren<QWidget*>();
            const auto narrowedChildren = narrowed->findChildren<QWidget*>();
            ASSERT_EQ(narrowedChildren.size(), searchedChildren.size());
            for (qsizetype i = 0; i < narrowedChildren.size(); ++i)
                EXPECT_EQ(narrowedChildren[i]->font().stretch(), searchedChildren[i]->font().stretch()) << i;
        }
    }
}

namespace {

// The stretch of every font a widget is sent a font change for.
class TStretchesSeen : public QObject {
public:
    // Keyed by widget; the set keeps each different stretch once, however often the font was sent.
    std::map<const QObject*, std::set<int>> Seen;
    // Reads the stretch as the event arrives, when the widget already has its new font, so a
    // passing stretch is caught even if a later one replaces it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange && watched->isWidgetType())
            Seen[watched].insert(static_cast<const QWidget*>(watched)->font().stretch());
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// With the face the program is installed with, every control is made in the
// stretch it is painted in: no font is measured, nor anything laid out, in
// another.
TEST(WindowFontTest, TheWindowsControlsAreMadeInTheStretchTheyArePaintedIn) {
    TStretchesSeen stretches;
    // Installed on the application before the form is made, since the controls do not exist yet
    // and their first fonts are sent during construction.
    qApp->installEventFilter(&stretches);
    TForm1 form;
    qApp->removeEventFilter(&stretches);
    const QString face = QFontInfo(form.font()).family();
    // How far captions must narrow depends on the face, so the expected stretch is checked only
    // with this one.
    if (!face.startsWith(QStringLiteral("DejaVu Sans"))) GTEST_SKIP() << "the face here is " << face.toStdString();
    EXPECT_EQ(form.font().stretch(), LikelyCaptionStretch);
    // Without this, a filter that saw nothing would let the loop below pass without checking
    // anything.
    EXPECT_GE(stretches.Seen.size(), 15u) << "every control made is sent its font";
    for (const auto& [widget, seen] : stretches.Seen) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // Comparing whole sets also fails a widget that ended in the right stretch but passed
        // through another.
        EXPECT_EQ(seen, std::set<int>{LikelyCaptionStretch});
    }
}
