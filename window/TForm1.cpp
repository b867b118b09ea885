/*
 * Builds the window's widgets from the control table and joins them to form_ in both directions. A
 * click, key or toggle goes to a handler of form_, which answers through the view's overrides such
 * as ShowControls, ShowStatus and PickFile. Widgets are registered by name in made_; the effect
 * panel and the log's view are added to it later, when first needed, and effectShown_ holds the
 * panel's contents until then. The constructor must create the controls before it fits the font
 * and connects the handlers. While an operation runs, PaintNow keeps the window drawn and a close
 * becomes a request to stop.
 */
#include "window/TForm1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <iterator>
#include <vector>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

#include "operations/StopRequest.h"
#include "operations/StopSignals.h"
#include "window/ClickableLabel.h"
#include "window/ProgramIdentity.h"
#include "window/StatusLine.h"
#include "window/StatusLogModel.h"
#include "window/StatusLogView.h"
#include "window/SystemText.h"
#include "window/WindowFont.h"

namespace {

QRect ToQRect(const TControlRect& rect) { return {rect.X, rect.Y, rect.Width, rect.Height}; }

// Changes one role in a copy of the widget's palette and leaves the others as they are. The role
// need not be a background: the link label passes WindowText to colour its text.
void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Box k gives bit k, so boxes 0 and 2 checked give binary 101, which is 5. ShowFlagBits is the
// inverse.
std::uint8_t FlagBits(const TFlagBoxes& boxes) {
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k)
        if (boxes[k]->isChecked()) bits |= static_cast<std::uint8_t>(1 << k);
    return bits;
}

void ShowFlagBits(const TFlagBoxes& boxes, std::uint8_t bits) {
    for (std::size_t k = 0; k < boxes.size(); ++k) boxes[k]->setChecked((bits >> k) & 1);
}

void ShowText(QLineEdit* edit, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // Setting an equal text would still move the cursor to the end and drop the selection and the
    // undo history, so it is skipped.
    if (edit->text() != shown) edit->setText(shown);
}

void ShowPanel(QWidget* panel, bool shown) {
    // The two are equal just when the panel is in the wrong state. isVisible would not do, as it
    // is also false for a shown panel in a window not yet on screen.
    if (panel->isHidden() == shown) panel->setVisible(shown);
}

}  // namespace

// Members are initialised in the order the class declares them: shown_ copies form_'s first state,
// so it must stay declared after form_. form_ receives the view before any control exists.
TForm1::TForm1(TForm1Seams seams, QWidget* parent)
    : QWidget(parent),
      OpenDialog1(std::move(seams.OpenDialog)),
      messageBoxes_(std::move(seams.MessageBoxes)),
      form_(*this),
      shown_(form_.State()) {
    if (!OpenDialog1) OpenDialog1 = std::make_unique<TQtOpenDialog>(this);
    if (!messageBoxes_) messageBoxes_ = std::make_unique<TQtMessageBoxes>(this);

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowIcon(ProgramIcon());
    // CustomizeWindowHint drops Qt's default buttons, and the list then leaves out the maximise
    // button, which a window of fixed size cannot use.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The window is still hidden, so Qt delivers the resize event just before it is shown; by then
    // the status line that LayOutAnchored uses exists.
    setFixedSize(ClientWidth, CompactClientHeight);
    // Made in the stretch the captions are likely to need, so that the
    // controls are measured in fonts the first paint uses.
    QFont font = DesktopSansFont();
    font.setStretch(LikelyCaptionStretch);
    setFont(font);
    SetBackground(this, QPalette::Window, palette().color(QPalette::Button));
    setAutoFillBackground(true);
    setAcceptDrops(true);

    // This order matters: the font is fitted by measuring the controls made here, and the handlers
    // are connected to their pointers.
    CreateControls();
    NarrowFontToFit(*this, LaterCaptions());
    ConnectHandlers();
    CentreOnScreen();
}

TForm1::~TForm1() = default;

namespace {

// The hidden effect panel and the log's view are made when first used; the
// window's first paint needs neither.
constexpr const char* FirstUseRoots[] = {"PanelEffectFlags", "ListKestraneHacked"};

// The control at the top of the row's panels: the row itself on the window.
const TControlEntry& RootOf(const TControlEntry& row) {
    // The walk ends at a row without a Parent, so the table's parents must name existing rows and
    // must not form a ring.
    const TControlEntry* root = &row;
    while (!root->Parent.empty()) root = &ControlNamed(root->Parent);
    return *root;
}

// A row shares the fate of its root, so everything on the effect panel waits with the panel.
bool MadeOnFirstUse(const TControlEntry& row) {
    const std::string& root = RootOf(row).Name;
    return std::find(std::begin(FirstUseRoots), std::end(FirstUseRoots), root) != std::end(FirstUseRoots);
}

// The window's controls from bottom to top, had every one been made at once:
// in the table's order, each raised above the one it is drawn above.
std::vector<std::string> StackingOrder() {
    std::vector<std::string> order;
    for (const TControlEntry& row : ControlTable()) {
        // Controls inside a panel stack within it, so only those directly on the window take part.
        if (!row.Parent.empty()) continue;
        order.push_back(row.Name);
        for (const TControlEntry& earlier : ControlTable()) {
            if (earlier.Above != row.Name) continue;
            const auto at = std::find(order.begin(), order.end(), earlier.Name);
            // Moves the earlier control to the top and keeps the order of the rest: for rows A, B,
            // C with A above B, the list goes from A, B to B, A and ends as B, A, C. A control not
            // yet in the list stays untouched.
            if (at != order.end()) std::rotate(at, at + 1, order.end());
        }
    }
    return order;
}

}  // namespace

void TForm1::CreateControls() {
    actions_ = new QButtonGroup(this);
    // Holds the radio buttons that MakeRow adds, so that checking one unchecks the others even if
    // their parents differ.
    actions_->setExclusive(true);
    // A panel's row must come before the rows on it, because MakeRow looks the parent up among the
    // controls already made.
    for (const TControlEntry& row : ControlTable())
        if (!MadeOnFirstUse(row)) MakeRow(row);
    // These casts are unchecked: the Kind of each named row must match the type here, for example
    // LinkLabel for LabelLog.
    ButtonOpen = static_cast<QPushButton*>(Made("ButtonOpen"));
    ButtonSave = static_cast<QPushButton*>(Made("ButtonSave"));
    ButtonLoadBatch = static_cast<QPushButton*>(Made("ButtonLoadBatch"));
    LabelFilename = static_cast<QLabel*>(Made("LabelFilename"));
    PanelFlags = static_cast<QFrame*>(Made("PanelFlags"));
    FlagValue = static_cast<QLineEdit*>(Made("FlagValue"));
    LabelLog = static_cast<TClickableLabel*>(Made("LabelLog"));
    EditKestraneHacked = static_cast<TStatusLine*>(Made("EditKestraneHacked"));
}

// Pairs each caption that is still to come with a made control of the same kind and font, by which
// its text can be measured before its own widget exists.
std::vector<TLaterCaption> TForm1::LaterCaptions() {
    const auto captioned = [](const TControlEntry& row) {
        return !row.Caption.empty() && row.Kind != TControlKind::GroupBox;
    };
    std::vector<TLaterCaption> later;
    for (const TControlEntry& row : ControlTable()) {
        if (!MadeOnFirstUse(row) || !captioned(row) || Made(row.Name)) continue;
        const QWidget* like = nullptr;
        // The condition itself sets like. A matching row that is not made yet gives null, and the
        // search goes on.
        for (const TControlEntry& made : ControlTable())
            if (made.Kind == row.Kind && made.Font == row.Font && captioned(made) && (like = Made(made.Name))) break;
        if (like) {
            later.push_back({QString::fromStdString(row.Caption), like, row.Rect.Width});
        } else {
            // Nothing made to measure it by: it is made now.
            MakeOnFirstUse(RootOf(row).Name.c_str());
        }
    }
    return later;
}

// Gives null for a name not made so far and makes nothing itself, unlike Control.
QWidget* TForm1::Made(const std::string& name) const { return made_.value(QString::fromStdString(name)); }

// Gives the bare widget from CreateControl its name, place, font and state, then files it in made_
// and, for radio buttons and flag boxes, in the arrays the handlers index.
QWidget* TForm1::MakeRow(const TControlEntry& row) {
    QWidget* parent = row.Parent.empty() ? this : Made(row.Parent);
    QWidget* control = CreateControl(row, parent);
    const QString name = QString::fromStdString(row.Name);
    control->setObjectName(name);
    control->setGeometry(ToQRect(row.Rect));
    if (row.Font == TControlFont::Bold) {
        QFont bold = font();
        bold.setBold(true);
        control->setFont(bold);
    }
    // Comes after the font is set, since the size is taken from the text as drawn in that font.
    if (row.FitsText) control->adjustSize();
    if (!row.Enabled) control->setEnabled(false);
    if (!row.Shown) control->hide();
    if (auto* choice = qobject_cast<QRadioButton*>(control)) {
        actions_->addButton(choice);
        // A radio button's row must have an Action, which is read here without a check; its value
        // is the index ConnectHandlers and ShowControls use.
        choices_[static_cast<std::size_t>(*row.Action)] = choice;
    }
    if (row.Flag) {
        TFlagBoxes& boxes = row.Flag->Kind == TMarkKind::mkTexture ? textureBoxes_ : effectBoxes_;
        // Bit is the index FlagBits and ShowFlagBits count by. It must be below FlagsPerKind, as
        // the array does not check it.
        boxes[row.Flag->Bit] = static_cast<QCheckBox*>(control);
    }
    made_.insert(name, control);
    // A control drawn above one made after it is raised once that one is made.
    for (const TControlEntry& earlier : ControlTable())
        if (earlier.Above == row.Name)
            if (QWidget* above = Made(earlier.Name)) above->raise();
    return control;
}

void TForm1::MakeOnFirstUse(const char* rootName) {
    if (Made(rootName)) return;
    QWidget* previous = nullptr;  // in the table's order, for the tab order
    for (const TControlEntry& row : ControlTable()) {
        if (RootOf(row).Name != rootName) {
            // Controls of other roots move previous along, so each new control enters the tab
            // order right after the nearest made control before it in the table.
            if (QWidget* control = Made(row.Name)) previous = control;
            continue;
        }
        QWidget* control = MakeRow(row);
        if (previous) QWidget::setTabOrder(previous, control);
        previous = control;
    }
    // Drawn where it would lie had it been made with the others.
    for (const std::string& name : StackingOrder())
        if (QWidget* control = Made(name)) control->raise();
}

QWidget* TForm1::Control(const QString& name) {
    // A name on a late panel makes that whole panel, since its controls are made together with
    // their root.
    if (!made_.contains(name))
        for (const TControlEntry& row : ControlTable())
            if (row.Name == name.toStdString() && MadeOnFirstUse(row)) MakeOnFirstUse(RootOf(row).Name.c_str());
    return made_.value(name);
}

void TForm1::MakeEffectPanel() {
    // Tests the pointer, not made_: Control or LaterCaptions may have made the widgets already.
    // MakeOnFirstUse then returns at once, and the pointers and contents are still set below.
    if (PanelEffectFlags) return;
    MakeOnFirstUse("PanelEffectFlags");
    PanelEffectFlags = static_cast<QFrame*>(Made("PanelEffectFlags"));
    FlagEffectValue = static_cast<QLineEdit*>(Made("FlagEffectValue"));
    // The new boxes and edit start out blank, so they are given the state ShowControls last
    // stored.
    ShowFlagBits(effectBoxes_, effectShown_.Flags);
    ShowText(FlagEffectValue, effectShown_.Value);
}

void TForm1::MakeLogView() {
    if (ListKestraneHacked) return;
    MakeOnFirstUse("ListKestraneHacked");
    ListKestraneHacked = static_cast<TStatusLogView*>(Made("ListKestraneHacked"));
    // The window's height may differ from the one the table's rectangle was drawn for, and no
    // resize event is due that would place the new view.
    LayOutAnchored();
}

QWidget* TForm1::CreateControl(const TControlEntry& row, QWidget* parent) {
    const QString caption = QString::fromStdString(row.Caption);
    const QColor buttonFace = StatusColour(TStatusColour::ButtonFace);
    switch (row.Kind) {
    case TControlKind::Button: return new QPushButton(caption, parent);
    case TControlKind::StatusLine: {
        auto* line = new TStatusLine(parent);
        line->setReadOnly(true);
        SetBackground(line, QPalette::Base, buttonFace);
        return line;
    }
    case TControlKind::GroupBox: return new QGroupBox(caption, parent);
    case TControlKind::RadioButton: {
        auto* choice = new QRadioButton(caption, parent);
        // Sets the first choice before ConnectHandlers has connected anything, so no handler runs
        // for it.
        choice->setChecked(row.Checked);
        return choice;
    }
    case TControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        return panel;
    }
    case TControlKind::CheckBox: return new QCheckBox(caption, parent);
    case TControlKind::Label: return new QLabel(caption, parent);
    case TControlKind::ValueEdit: return new QLineEdit(parent);
    case TControlKind::LogList: {
        auto* log = new TStatusLogView(parent);
        log->setFrameShape(QFrame::NoFrame);
        log->setSelectionMode(QAbstractItemView::SingleSelection);
        log->setEditTriggers(QAbstractItemView::NoEditTriggers);
        SetBackground(log, QPalette::Base, buttonFace);
        // The view owns the model, so both go together, and logModel_ is null until the view is
        // made.
        logModel_ = new TStatusLogModel(log);
        log->setModel(logModel_);
        return log;
    }
    // The link label is built after the switch, so that each path through the function ends in a
    // return.
    case TControlKind::LinkLabel: break;
    }
    auto* link = new TClickableLabel(caption, parent);
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    link->setFont(linkFont);
    SetBackground(link, QPalette::WindowText, QColor(0, 0, 255));
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

void TForm1::ConnectHandlers() {
    // A radio button the user checks runs its handler; one checked by the
    // form runs its handler inside the form, and is not heard here.
    for (std::size_t a = 0; a < choices_.size(); ++a) {
        const auto action = static_cast<TFlagAction>(a);
        connect(choices_[a], &QRadioButton::toggled, this, [this, action](bool checked) {
            // toggled is also sent by the button that loses its check, hence the test of checked;
            // pushing_ filters out the changes ShowControls makes.
            if (checked && !pushing_) form_.ActionClick(action);
        });
    }
    connect(LabelLog, &TClickableLabel::clicked, this, [this] { form_.LabelLogClick(); });
    connect(ButtonOpen, &QPushButton::clicked, this, [this] { form_.ButtonOpenClick(); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { form_.ButtonSaveClick(); });
    connect(ButtonLoadBatch, &QPushButton::clicked, this, [this] { form_.ButtonLoadBatchClick(); });

    // The keys a desktop user expects, each doing what its button does; a
    // disabled button takes none.
    const auto key = [this](QKeyCombination keys, QPushButton* button, void (TForm::*handler)()) {
        // The shortcut belongs to the window and knows nothing of the button, so the button's
        // state is read at each press.
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, [this, button, handler] {
            if (button->isEnabled()) (form_.*handler)();
        });
    };
    key(Qt::CTRL | Qt::Key_O, ButtonOpen, &TForm::ButtonOpenClick);
    key(Qt::CTRL | Qt::Key_S, ButtonSave, &TForm::ButtonSaveClick);
    key(Qt::CTRL | Qt::Key_B, ButtonLoadBatch, &TForm::ButtonLoadBatchClick);
    // Ctrl+Z has no button: it takes back the window's last run.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            [this] { form_.UndoLastRunKey(); });
}

void TForm1::ShowControls(const TFormState& state) {
    // setChecked sends toggled before it returns, so the flag has to be up around this call and
    // nowhere else.
    pushing_ = true;
    QRadioButton* choice = choices_[static_cast<std::size_t>(state.Action)];
    if (!choice->isChecked()) choice->setChecked(true);
    pushing_ = false;
    ShowFlagBits(textureBoxes_, state.TextureFlags);
    // Stored before MakeEffectPanel runs, as that fills a new panel from it.
    effectShown_ = {state.EffectFlags, state.EffectValue};
    if (state.EffectPanelShown) MakeEffectPanel();
    if (PanelEffectFlags) ShowFlagBits(effectBoxes_, state.EffectFlags);
    ShowText(FlagValue, state.TextureValue);
    if (PanelEffectFlags) ShowText(FlagEffectValue, state.EffectValue);
    ShowPanel(PanelFlags, state.TexturePanelShown);
    if (PanelEffectFlags) ShowPanel(PanelEffectFlags, state.EffectPanelShown);
    // Compared with the last state shown, so the path is decoded and measured again only when it
    // changes.
    if (state.FileName != shown_.FileName) ShowFileName(FromSystemText(state.FileName));
    ButtonSave->setEnabled(state.SaveEnabled);
    if (state.LogUnfolded != shown_.LogUnfolded) {
        // Made before the window changes size, so that the layout below already reaches the view.
        if (state.LogUnfolded) MakeLogView();
        setFixedSize(ClientWidth, state.LogUnfolded ? FormLayout::TallClientHeight : CompactClientHeight);
        // Called directly as well, because a window that is still hidden gets no resize event
        // until it is shown.
        LayOutAnchored();
    }
    // Has to come last: the comparisons above need the state from the call before.
    shown_ = state;
}

void TForm1::ShowStatus(const std::string& text, TStatusColour colour) {
    EditKestraneHacked->SetStatusText(FromSystemText(text));
    // A palette change repaints, so only a new colour sets one.
    if (EditKestraneHacked->palette().color(QPalette::Base) != StatusColour(colour))
        SetBackground(EditKestraneHacked, QPalette::Base, StatusColour(colour));
    // The model is created along with the view, so this must come before the append; the first
    // status text therefore makes the view even while the log is folded.
    MakeLogView();
    logModel_->Append(EditKestraneHacked->StatusText());
}

// Overwrites just the flags and values the user can edit; the other fields of state keep what the
// caller put there.
void TForm1::ReadControls(TFormState& state) {
    state.TextureFlags = FlagBits(textureBoxes_);
    // Until the effect panel is made, nobody can have changed what it would show.
    state.EffectFlags = PanelEffectFlags ? FlagBits(effectBoxes_) : effectShown_.Flags;
    state.TextureValue = FlagValue->text().toStdString();
    state.EffectValue = PanelEffectFlags ? FlagEffectValue->text().toStdString() : effectShown_.Value;
}

std::optional<std::string> TForm1::PickFile() {
    // A cancelled dialog gives no name at all, which the caller can tell from an empty one.
    if (!OpenDialog1->Execute()) return std::nullopt;
    return ToSystemName(OpenDialog1->FileName());
}

void TForm1::ShowBox(const TFormBox& box) {
    messageBoxes_->Show({QString::fromUtf8(box.Title), FromSystemText(box.Text),
                         box.Icon == TBoxIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                         QMessageBox::Ok});
}

bool TForm1::AskYesNo(const TFormBox& box) {
    return messageBoxes_->Ask({QString::fromUtf8(box.Title), FromSystemText(box.Text), QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No});
}

void TForm1::PaintNow() {
    // The status line and the log's rows are brought up to date first, so that repaint, which
    // draws before it returns, shows them. Waiting events are delivered after the paint.
    EditKestraneHacked->ShowNow();
    if (ListKestraneHacked) ListKestraneHacked->ShowNewRows();
    repaint();
    eventGate_.DeliverWaiting();
}

void TForm1::OperationEnded() { eventGate_.ReleaseHeld(); }

void TForm1::ReportStatus(const QString& text, std::optional<TStatusColour> colour) {
    form_.ReportStatus(ToSystemName(text), colour);
}

void TForm1::ShowFileName(const QString& name) {
    // The window cannot grow: a long path gives up its middle, so that its
    // start and the file's name show, and the tooltip holds it whole.
    const int room = ClientWidth - 2 * LabelFilename->x();
    // Measured in the label's own font, which may differ from the window's. The room leaves the
    // same margin on the right as the label has on the left.
    const QFontMetrics metrics = LabelFilename->fontMetrics();
    // Qt's elided text can come out a few pixels wider than asked for.
    QString shown = name;
    // A name that fits skips the loop and stays whole. Otherwise, with a room of 300, a result 303
    // wide is cut again for 296, then 292, until it fits or the width is used up.
    for (int width = room; width > 0 && metrics.horizontalAdvance(shown) > room; width -= 4)
        shown = metrics.elidedText(name, Qt::ElideMiddle, width);
    LabelFilename->setText(shown);
    LabelFilename->setToolTip(name);
    LabelFilename->adjustSize();
    // Clips whatever is still too wide, such as a label whose margins exceed the room.
    if (LabelFilename->width() > room) LabelFilename->resize(room, LabelFilename->height());
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!form_.OperationRunning()) {
        QWidget::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window, and the form inside it, alive while the operation is
    // still running in them.
    event->ignore();
    RequestStop(TStopCause::WindowClosed);
}

void TForm1::WatchStopSignals(TStopSignals& stopSignals) {
#ifdef Q_OS_WIN
    // The notifier is a child of the window and ends with it. The handler keeps a reference to
    // stopSignals, so that object must live at least as long.
    auto* notifier = new QWinEventNotifier(reinterpret_cast<HANDLE>(stopSignals.WakeHandle()), this);
    connect(notifier, &QWinEventNotifier::activated, this, [this, &stopSignals] {
        stopSignals.DrainWake();
        StopSignalArrived();
    });
#else
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(stopSignals.WakeHandle()), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, &stopSignals] {
        // Emptied first: a socket notifier fires again on each turn of the event loop for as long
        // as there is something to read.
        stopSignals.DrainWake();
        StopSignalArrived();
    });
#endif
}

void TForm1::StopSignalArrived() {
    if (!form_.OperationRunning()) {
        // Goes through closeEvent, which lets the window close because no operation is running.
        close();
        return;
    }
    // The operation stops at its next file boundary, or when a dialog or
    // box it shows returns: that one is closed now, as if cancelled.
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
}

void TForm1::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QPoint centre = screen->availableGeometry().center();
    // move places the window's frame, not its client area, so the height includes the frame. The
    // folded height is used, and unfolding the log later does not centre the window again.
    move(centre.x() - ClientWidth / 2, centre.y() - CompactOuterHeight / 2);
}

QColor TForm1::StatusColour(TStatusColour colour) const {
    switch (colour) {
    case TStatusColour::Yellow: return {255, 255, 0};
    case TStatusColour::SkyBlue: return {166, 202, 240};
    case TStatusColour::ButtonFace: break;
    }
    // The button face comes from the palette, so it follows the desktop's colours, while the other
    // two are fixed.
    return palette().color(QPalette::Button);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutAnchored();
}

void TForm1::LayOutAnchored() {
    // The log is anchored to top and bottom, the status line to the bottom.
    if (ListKestraneHacked) {
        ListKestraneHacked->setGeometry(ToQRect(LogRect(height())));
        // Hidden when the window's height leaves it no room, as a new view or a refolded window
        // may find.
        ListKestraneHacked->setVisible(ListKestraneHacked->height() > 0);
    }
    // The status line is made in CreateControls, so unlike the log it needs no test for null.
    EditKestraneHacked->setGeometry(ToQRect(StatusLineRect(height())));
}
