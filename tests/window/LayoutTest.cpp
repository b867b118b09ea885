// The window as it starts, as only the Qt window shows it: its widgets'
// classes, the font, the icon's pixels and the outer height; the rest of the
// layout is in the window cases (tests/cases).
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/support/IffBuilder.h"
#include "tests/window/WindowFixture.h"

namespace {

// Compares the freshly started window with a table of expected controls, then checks its size,
// icon and fold, and the controls that are made only when needed. Two lookups are used on purpose:
// the fixture's Control() also yields the late controls in a fresh window, while findChild() sees
// only what already exists. Tests about when a control is made therefore ask findChild() before
// they click or report anything. The last test builds its own windows, because the order of making
// can be tried only once in each.
struct TControlRow {
    const char* Name;
    // Compared with the exact run-time class, so a subclass such as TStatusLine is listed under
    // its own name, not its base's.
    const char* Kind;  // Qt class name
    // The direct parent's object name; Geometry is relative to that parent.
    const char* Parent;
    QRect Geometry;
    // nullptr skips the comparison, while "" demands an empty text.
    const char* Caption;
};

// The radio buttons lie inside RadioGroup1's rectangle but are children of the form, so their
// places are in the form's coordinates. The log's height of 0 is its folded state.
const TControlRow ExpectedControls[] = {
    {"RadioGroup1", "QGroupBox", "Form1", {8, 16, 280, 89}, "Action"},
    {"ChoiceFlags", "QRadioButton", "Form1", {16, 39, 113, 17}, "Set texture flags "},
    {"ChoiceHiRes", "QRadioButton", "Form1", {16, 58, 261, 21}, "Set as 1024*768 source image for OpenGL scalling"},
    {"ChoiceEffectFlags", "QRadioButton", "Form1", {16, 80, 185, 17}, "Set effect flags"},
    {"ButtonOpen", "QPushButton", "Form1", {303, 16, 75, 25}, "Open..."},
    {"ButtonSave", "QPushButton", "Form1", {303, 48, 75, 25}, "Save"},
    {"ButtonLoadBatch", "QPushButton", "Form1", {303, 80, 74, 25}, "Batch file..."},
    {"PanelFlags", "QFrame", "Form1", {8, 127, 370, 122}, nullptr},
    {"Flag1", "QCheckBox", "PanelFlags", {8, 10, 353, 17}, "1 Uses specular map (specmaps\\0000[xxxx].tga)"},
    {"Flag2", "QCheckBox", "PanelFlags", {8, 27, 353, 21}, "2 Use replacement texture (overridemaps\\0000[xxxx].tga)"},
    {"Flag3", "QCheckBox", "PanelFlags", {8, 48, 97, 17}, "4 Flag3"},
    {"Flag4", "QCheckBox", "PanelFlags", {8, 67, 97, 17}, "8 Flag4"},
    {"Label1", "QLabel", "PanelFlags", {8, 98, 27, 13}, "Value"},
    {"FlagValue", "QLineEdit", "PanelFlags", {40, 95, 121, 21}, ""},
    {"Label4", "QLabel", "PanelFlags", {167, 97, 55, 13}, "(max: 4095)"},
    {"PanelEffectFlags", "QFrame", "Form1", {8, 128, 371, 121}, nullptr},
    {"Flag2D_1", "QCheckBox", "PanelEffectFlags", {8, 10, 137, 17}, "128 Additive alpha"},
    {"Flag2D_2", "QCheckBox", "PanelEffectFlags", {8, 27, 97, 21}, "64 Bloom effect"},
    {"Flag2D_3", "QCheckBox", "PanelEffectFlags", {8, 48, 145, 17}, "32 Uncorrected colormap"},
    {"Flag2D_4", "QCheckBox", "PanelEffectFlags", {8, 67, 97, 17}, "16 Flag4"},
    {"Label2", "QLabel", "PanelEffectFlags", {7, 98, 27, 13}, "Value"},
    {"FlagEffectValue", "QLineEdit", "PanelEffectFlags", {38, 95, 121, 21}, ""},
    {"Label3", "QLabel", "PanelEffectFlags", {167, 97, 55, 13}, "(max: 4095)"},
    {"LabelLog", "TClickableLabel", "Form1", {8, 253, 73, 13}, "Show details"},
    {"EditKestraneHacked", "TStatusLine", "Form1", {8, 268, 370, 21}, ""},
    {"ListKestraneHacked", "TStatusLogView", "Form1", {8, 272, 369, 0}, nullptr},
};

// Tries one class after another, as Qt has no common call for a widget's text. Other classes give
// a null string, which equals an empty one, so their rows need nullptr rather than "" to avoid a
// check that cannot fail.
QString CaptionOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    return {};
}

}  // namespace

TEST_F(WindowTest, EveryControlHasItsKindParentPlaceAndCaption) {
    for (const TControlRow& row : ExpectedControls) {
        // Adds the control's name to a failure below, which would otherwise not tell the row.
        SCOPED_TRACE(row.Name);
        const QWidget* widget = Control<QWidget>(row.Name);
        // Ends the whole test at the first missing control, as the next lines dereference it.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.Kind);
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(row.Parent));
        EXPECT_EQ(widget->geometry(), row.Geometry);
        if (row.Caption) {
            EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(row.Caption));
        }
    }
}

// Every caption fits: a window case. The font it fits in is the Windows one.
TEST_F(WindowTest, TheFontIsElevenPixelsAsOnWindows) { EXPECT_EQ(form->font().pixelSize(), 11); }

// The start state is a window case; what only this window counts is here.
TEST_F(WindowTest, TheUserCannotResizeItAndItsOuterHeightCountsTheFrame) {
    EXPECT_EQ(form->size(), QSize(388, 296));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the user cannot resize it";
    // The 296 pixels of content plus 29 for the frame.
    EXPECT_EQ(form->OuterHeight(), 325);
}

TEST_F(WindowTest, TheWindowShowsTheProgramsIcon) {
    const QIcon icon = form->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 128}) {
        const QImage image = icon.pixmap(size).toImage();
        // QIcon::pixmap may return a smaller picture than asked for, so this fails when the icon
        // lacks one of the sizes.
        ASSERT_EQ(image.size(), QSize(size, size));
        // The swatches are drawn, not left transparent.
        EXPECT_EQ(image.pixelColor(size / 2, size / 2).alpha(), 255) << size;
    }
}

// The fold's places are a window case; its outer height is this window's.
TEST_F(WindowTest, ShowDetailsGrowsTheOuterHeightAndFoldingShrinksIt) {
    auto* label = Control<QLabel>("LabelLog");
    QTest::mouseClick(label, Qt::LeftButton);
    // Unfolding adds 125 pixels to the 325; the second click has to take off exactly as many.
    EXPECT_EQ(form->OuterHeight(), 450);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(form->OuterHeight(), 325);
}

// The first paint needs neither the hidden effect panel nor the log's view.
TEST_F(WindowTest, TheEffectPanelAndTheLogsViewAreMadeOnFirstUse) {
    // Searches the whole tree below the form and makes nothing, so asking does not disturb what is
    // tested.
    const auto made = [this](const char* name) { return form->findChild<QWidget*>(QLatin1String(name)); };
    for (const char* name : {"PanelEffectFlags", "Flag2D_1", "FlagEffectValue", "ListKestraneHacked"})
        EXPECT_EQ(made(name), nullptr) << name;

    Control<QRadioButton>("ChoiceEffectFlags")->click();
    ASSERT_NE(made("PanelEffectFlags"), nullptr);
    // isVisible() is true only if the parents are shown too, so this also covers the panel's place
    // in a shown window.
    EXPECT_TRUE(made("PanelEffectFlags")->isVisible());
    EXPECT_TRUE(made("Flag2D_4")->isVisible());
    EXPECT_FALSE(made("PanelFlags")->isVisible());
    // Choosing the effect action makes its panel alone; the log's view still waits for its own
    // first use.
    EXPECT_EQ(made("ListKestraneHacked"), nullptr);

    QTest::mouseClick(Control<QLabel>("LabelLog"), Qt::LeftButton);
    ASSERT_NE(made("ListKestraneHacked"), nullptr);
    EXPECT_TRUE(made("ListKestraneHacked")->isVisible());
    // The status line overlaps the log's bottom edge and stays drawn above it.
    const QWidget* atOverlap = form->childAt(100, 395);
    ASSERT_NE(atOverlap, nullptr);
    // childAt returns the deepest widget at the point, which may be a part inside the status line;
    // isAncestorOf is false for the widget itself, hence both tests.
    EXPECT_TRUE(atOverlap == made("EditKestraneHacked") || made("EditKestraneHacked")->isAncestorOf(atOverlap));
}

TEST_F(WindowTest, TheLogsViewIsMadeByItsFirstLineAndHoldsIt) {
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("ListKestraneHacked")), nullptr);
    // Making the view must not lose the line that caused it: it is row 0 below, although the log
    // is still folded.
    form->ReportStatus(QStringLiteral("first line"));
    const auto* view = form->findChild<QAbstractItemView*>(QStringLiteral("ListKestraneHacked"));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isVisible()) << "the log stays folded";
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QStringLiteral("first line"));
}

// A value the form sets while the effect panel is not yet made shows on it
// once it is.
TEST_F(WindowTest, TheEffectPanelMadeLateShowsWhatWasSetBeforeIt) {
    Open(dir.Write("plain.pal", PaletteFile(0x10, 0x20, 0x30)));  // unmarked: both values become 0
    // Without this the test could pass with a panel that already existed when the file was opened.
    ASSERT_EQ(form->findChild<QWidget*>(QStringLiteral("PanelEffectFlags")), nullptr);
    Control<QRadioButton>("ChoiceEffectFlags")->click();
    ASSERT_NE(form->findChild<QWidget*>(QStringLiteral("PanelEffectFlags")), nullptr);
    // The field starts empty in the table above, so "0" can only come from the opened file.
    EXPECT_EQ(Edit("FlagEffectValue")->text(), QStringLiteral("0"));
}

// Bottom to top, whichever of them is made first.
TEST_F(WindowTest, ControlsMadeOnFirstUseStackWhereTheyWouldHaveBeenMadeAtTheStart) {
    // Qt keeps a parent's child list in stacking order, the last on top. A new child is appended,
    // so one made late would cover the others unless it is moved down to its place.
    const QStringList expected{"ButtonOpen",       "ButtonSave",         "RadioGroup1",        "ChoiceFlags",
                               "ChoiceHiRes",      "PanelFlags",         "ButtonLoadBatch",    "ChoiceEffectFlags",
                               "PanelEffectFlags", "ListKestraneHacked", "EditKestraneHacked", "LabelFilename",
                               "LabelLog"};
    for (const bool logFirst : {true, false}) {
        // A new window each round, since a control once made stays made.
        TForm1 window;
        window.show();
        // With a line reported first, the log's view exists before the click makes the panel;
        // otherwise the panel comes first and LabelLogClick() brings the view.
        if (logFirst) window.ReportStatus(QStringLiteral("a line"));
        qobject_cast<QRadioButton*>(window.Control(QStringLiteral("ChoiceEffectFlags")))->click();
        window.LabelLogClick();
        QStringList stacking;
        // children() holds direct children only, so the check boxes inside the panels do not
        // appear; widgets not named in the list are passed over.
        for (const QObject* child : window.children())
            if (child->isWidgetType() && expected.contains(child->objectName())) stacking << child->objectName();
        // The parentheses are needed, as << binds tighter than ?:.
        EXPECT_EQ(stacking, expected) << (logFirst ? "log made first" : "panel made first");
    }
}
