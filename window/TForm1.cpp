#include "window/TForm1.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

#include "iff/IffReader.h"
#include "marking/FlagCatalogue.h"
#include "operations/Messages.h"
#include "operations/StopRequest.h"
#include "operations/StopSignals.h"
#include "window/ClickableLabel.h"
#include "window/ErrorBox.h"
#include "window/ProgramIdentity.h"
#include "window/StatusLine.h"
#include "window/StatusLogModel.h"
#include "window/StatusLogView.h"
#include "window/WindowFont.h"

namespace {

constexpr int TallClientHeight = TForm1::TallOuterHeight - TForm1::FrameAllowance;

// Where the status line and the log sit in the compact window; both follow
// the bottom edge when the window grows.
constexpr QRect CompactStatusLine{8, 268, 370, 21};
constexpr QRect CompactLog{8, 272, 369, 0};

template <class TWidget>
TWidget* Place(TWidget* widget, const char* name, const QRect& geometry) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& geometry, const char* caption) {
    return Place(new QCheckBox(QString::fromUtf8(caption), parent), name, geometry);
}

// Where each flag box of a panel sits, in the catalogue's window order.
struct TFlagBoxPlace {
    const char* Name;
    QRect Geometry;
};
constexpr std::array<TFlagBoxPlace, FlagsPerKind> TextureBoxPlaces{
    {{"Flag1", {8, 10, 353, 17}}, {"Flag2", {8, 27, 353, 21}}, {"Flag3", {8, 48, 97, 17}}, {"Flag4", {8, 67, 97, 17}}}};
constexpr std::array<TFlagBoxPlace, FlagsPerKind> EffectBoxPlaces{{{"Flag2D_1", {8, 10, 137, 17}},
                                                                   {"Flag2D_2", {8, 27, 97, 21}},
                                                                   {"Flag2D_3", {8, 48, 145, 17}},
                                                                   {"Flag2D_4", {8, 67, 97, 17}}}};

// A panel's flag boxes from the top, captioned from the catalogue, each
// filed at its flag bit.
TFlagBoxes MakeFlagBoxes(QWidget* panel, TMarkKind kind, const std::array<TFlagBoxPlace, FlagsPerKind>& places) {
    TFlagBoxes boxes{};
    const auto flags = FlagsOf(kind);
    for (std::size_t row = 0; row < places.size(); ++row)
        boxes[flags[row].Bit] =
            MakeCheckBox(panel, places[row].Name, places[row].Geometry, FlagCaption(flags[row]).c_str());
    return boxes;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const char* caption) {
    return Place(new QLabel(QString::fromUtf8(caption), parent), name, geometry);
}

QFrame* MakePanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = Place(new QFrame(parent), name, geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(TForm1Seams seams, QWidget* parent)
    : QWidget(parent), OpenDialog1(std::move(seams.OpenDialog)), messageBoxes_(std::move(seams.MessageBoxes)) {
    if (!OpenDialog1) OpenDialog1 = std::make_unique<TQtOpenDialog>(this);
    if (!messageBoxes_) messageBoxes_ = std::make_unique<TQtMessageBoxes>(this);

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(ApplicationTitle));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, CompactClientHeight);
    setFont(DesktopSansFont());
    SetBackground(this, QPalette::Window, palette().color(QPalette::Button));
    setAutoFillBackground(true);
    setAcceptDrops(true);

    CreateControls();
    NarrowFontToFit(*this);
    ConnectHandlers();
    CentreOnScreen();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    // Created in tab order, which is also the focus chain. Later controls lie
    // above earlier ones: the radio buttons above the frame that only draws
    // "Action" around them.
    ButtonOpen = Place(new QPushButton(QStringLiteral("Open..."), this), "ButtonOpen", {303, 16, 75, 25});

    const QColor buttonFace = StatusColour(TStatusColour::ButtonFace);
    EditKestraneHacked = Place(new TStatusLine(this), "EditKestraneHacked", CompactStatusLine);
    EditKestraneHacked->setReadOnly(true);
    SetBackground(EditKestraneHacked, QPalette::Base, buttonFace);

    ButtonSave = Place(new QPushButton(QStringLiteral("Save"), this), "ButtonSave", {303, 48, 75, 25});
    ButtonSave->setEnabled(false);

    RadioGroup1 = Place(new QGroupBox(QStringLiteral("Action"), this), "RadioGroup1", {8, 16, 280, 89});
    ChoiceFlags = Place(new QRadioButton(QStringLiteral("Set texture flags "), this), "ChoiceFlags", {16, 39, 113, 17});
    ChoiceHiRes = Place(new QRadioButton(QStringLiteral("Set as 1024*768 source image for OpenGL scalling"), this),
                        "ChoiceHiRes", {16, 58, 261, 21});

    PanelFlags = MakePanel(this, "PanelFlags", {8, 127, 370, 122});
    textureBoxes_ = MakeFlagBoxes(PanelFlags, TMarkKind::mkTexture, TextureBoxPlaces);
    Label1 = MakeLabel(PanelFlags, "Label1", {8, 98, 27, 13}, "Value");
    FlagValue = Place(new QLineEdit(PanelFlags), "FlagValue", {40, 95, 121, 21});
    Label4 = MakeLabel(PanelFlags, "Label4", {167, 97, 55, 13}, "(max: 4095)");

    ButtonLoadBatch =
        Place(new QPushButton(QStringLiteral("Batch file..."), this), "ButtonLoadBatch", {303, 80, 74, 25});
    ChoiceEffectFlags =
        Place(new QRadioButton(QStringLiteral("Set effect flags"), this), "ChoiceEffectFlags", {16, 80, 185, 17});
    auto* actions = new QButtonGroup(this);
    actions->setExclusive(true);
    for (QRadioButton* choice : {ChoiceFlags, ChoiceHiRes, ChoiceEffectFlags}) actions->addButton(choice);
    ChoiceFlags->setChecked(true);

    PanelEffectFlags = MakePanel(this, "PanelEffectFlags", {8, 128, 371, 121});
    effectBoxes_ = MakeFlagBoxes(PanelEffectFlags, TMarkKind::mkEffect, EffectBoxPlaces);
    Label2 = MakeLabel(PanelEffectFlags, "Label2", {7, 98, 27, 13}, "Value");
    FlagEffectValue = Place(new QLineEdit(PanelEffectFlags), "FlagEffectValue", {38, 95, 121, 21});
    Label3 = MakeLabel(PanelEffectFlags, "Label3", {167, 97, 55, 13}, "(max: 4095)");
    PanelEffectFlags->hide();

    ListKestraneHacked = Place(new TStatusLogView(this), "ListKestraneHacked", CompactLog);
    ListKestraneHacked->setFrameShape(QFrame::NoFrame);
    ListKestraneHacked->setSelectionMode(QAbstractItemView::SingleSelection);
    ListKestraneHacked->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetBackground(ListKestraneHacked, QPalette::Base, buttonFace);
    logModel_ = new TStatusLogModel(ListKestraneHacked);
    ListKestraneHacked->setModel(logModel_);
    ListKestraneHacked->hide();
    // The status line overlaps the log's top edge and stays whole above it.
    EditKestraneHacked->raise();

    LabelFilename = MakeLabel(this, "LabelFilename", {8, 112, 0, 13}, "");
    QFont bold = font();
    bold.setBold(true);
    LabelFilename->setFont(bold);
    LabelFilename->adjustSize();

    LabelLog = Place(new TClickableLabel(QStringLiteral("Show details"), this), "LabelLog", {8, 253, 73, 13});
    QFont link = font();
    link.setBold(true);
    link.setUnderline(true);
    LabelLog->setFont(link);
    SetBackground(LabelLog, QPalette::WindowText, QColor(0, 0, 255));
    LabelLog->setCursor(Qt::PointingHandCursor);
}

void TForm1::ConnectHandlers() {
    // A radio button's handler runs when it becomes checked, by a click or
    // from code; checking one that is already checked runs nothing.
    const auto onChecked = [this](QRadioButton* choice, void (TForm1::*handler)()) {
        connect(choice, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked) RunHandler(handler);
        });
    };
    onChecked(ChoiceFlags, &TForm1::ChoiceFlagsClick);
    onChecked(ChoiceHiRes, &TForm1::ChoiceHiResClick);
    onChecked(ChoiceEffectFlags, &TForm1::ChoiceEffectFlagsClick);

    connect(LabelLog, &TClickableLabel::clicked, this, [this] { RunHandler(&TForm1::LabelLogClick); });
    connect(ButtonOpen, &QPushButton::clicked, this, [this] { RunHandler(&TForm1::ButtonOpenClick); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { RunHandler(&TForm1::ButtonSaveClick); });
    connect(ButtonLoadBatch, &QPushButton::clicked, this, [this] { RunHandler(&TForm1::ButtonLoadBatchClick); });

    // The keys a desktop user expects, each doing what its button does; a
    // disabled button takes none.
    const auto key = [this](QKeyCombination keys, QPushButton* button, void (TForm1::*handler)()) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, [this, button, handler] {
            if (button->isEnabled()) RunHandler(handler);
        });
    };
    key(Qt::CTRL | Qt::Key_O, ButtonOpen, &TForm1::ButtonOpenClick);
    key(Qt::CTRL | Qt::Key_S, ButtonSave, &TForm1::ButtonSaveClick);
    key(Qt::CTRL | Qt::Key_B, ButtonLoadBatch, &TForm1::ButtonLoadBatchClick);
}

void TForm1::RunHandler(void (TForm1::*handler)()) {
    // A radio button checked by Open runs its handler as part of Open.
    if (operationRunning_) {
        (this->*handler)();
        return;
    }
    RunOperation([this, handler] { (this->*handler)(); });
}

void TForm1::RunOperation(const std::function<void()>& operation) {
    operationRunning_ = true;
    pacer_.Start();
    const auto stoppable = [&] {
        try {
            operation();
        } catch (const EStopRequest_Interrupted&) {
            // Not an error: a save stopped in its scan, with nothing written.
            ReportStatus(QString::fromUtf8(Messages::StoppedNothingWritten), TStatusColour::ButtonFace);
        }
    };
    // The log of a long batch shows where it stopped and why.
    if (const std::optional<QString> error = RunGuarded(*messageBoxes_, stoppable))
        ReportStatus(*error, TStatusColour::ButtonFace);
    operationRunning_ = false;
    eventGate_.ReleaseHeld();
    // A close or a signal came during the operation: it has stopped, at a
    // file boundary, and the window closes now.
    if (StopIsRequested()) close();
}

void TForm1::KeepPainted() {
    if (pacer_.Due()) PaintNow();
}

void TForm1::PaintNow() {
    LoadShownRecord();
    EditKestraneHacked->ShowNow();
    ListKestraneHacked->ShowNewRows();
    repaint();
    eventGate_.DeliverWaiting();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!operationRunning_) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    RequestStop(TStopCause::WindowClosed);
}

void TForm1::WatchStopSignals(TStopSignals& stopSignals) {
#ifdef Q_OS_WIN
    auto* notifier = new QWinEventNotifier(reinterpret_cast<HANDLE>(stopSignals.WakeHandle()), this);
    connect(notifier, &QWinEventNotifier::activated, this, [this, &stopSignals] {
        stopSignals.DrainWake();
        StopSignalArrived();
    });
#else
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(stopSignals.WakeHandle()), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, &stopSignals] {
        stopSignals.DrainWake();
        StopSignalArrived();
    });
#endif
}

void TForm1::StopSignalArrived() {
    if (!operationRunning_) {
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
    move(centre.x() - ClientWidth / 2, centre.y() - CompactOuterHeight / 2);
}

void TForm1::FormCreate() { IffInit(); }

TFlagAction TForm1::Action() const {
    if (ChoiceHiRes->isChecked()) return TFlagAction::faHiRes;
    if (ChoiceEffectFlags->isChecked()) return TFlagAction::faEffectFlags;
    return TFlagAction::faTextureFlags;
}

QColor TForm1::StatusColour(TStatusColour colour) const {
    switch (colour) {
    case TStatusColour::Yellow: return {255, 255, 0};
    case TStatusColour::SkyBlue: return {166, 202, 240};
    case TStatusColour::ButtonFace: break;
    }
    return palette().color(QPalette::Button);
}

void TForm1::ReportStatus(const QString& text, std::optional<TStatusColour> colour) {
    EditKestraneHacked->SetStatusText(text);
    // Most messages keep the colour, and a palette change repaints.
    if (colour && EditKestraneHacked->palette().color(QPalette::Base) != StatusColour(*colour))
        SetBackground(EditKestraneHacked, QPalette::Base, StatusColour(*colour));
    logModel_->Append(EditKestraneHacked->StatusText());
}

void TForm1::ShowPanelsForAction() {
    PanelFlags->setVisible(ChoiceFlags->isChecked());
    PanelEffectFlags->setVisible(ChoiceEffectFlags->isChecked());
}

void TForm1::ChoiceFlagsClick() { ShowPanelsForAction(); }
void TForm1::ChoiceHiResClick() { ShowPanelsForAction(); }
void TForm1::ChoiceEffectFlagsClick() { ShowPanelsForAction(); }

void TForm1::LabelLogClick() {
    const int clientHeight = OuterHeight() == TallOuterHeight ? CompactClientHeight : TallClientHeight;
    setFixedSize(ClientWidth, clientHeight);
    LayOutAnchored();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutAnchored();
}

void TForm1::LayOutAnchored() {
    // The log is anchored to top and bottom, the status line to the bottom.
    const int growth = height() - CompactClientHeight;
    ListKestraneHacked->setGeometry(CompactLog.adjusted(0, 0, 0, growth));
    ListKestraneHacked->setVisible(ListKestraneHacked->height() > 0);
    EditKestraneHacked->setGeometry(CompactStatusLine.translated(0, growth));
}
