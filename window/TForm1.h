// The one window: the form's controls as Qt widgets, made from its control
// table, and the view through which the form shows its state on them.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/ControlTable.h"
#include "form/Form.h"
#include "form/FormView.h"
#include "form/RepaintPace.h"
#include "operations/Action.h"
#include "operations/Report.h"
#include "window/MessageBoxes.h"
#include "window/OpenDialog.h"
#include "window/OperationEventGate.h"
#include "window/WindowFont.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TClickableLabel;
class TStatusLine;
class TStatusLogModel;
class TStatusLogView;
class TStopSignals;

// Four flag boxes, the one for flag bit k (FlagWord bit 12 + k) at index k.
using TFlagBoxes = std::array<QCheckBox*, FlagsPerKind>;

// What the window talks to outside itself; tests hand in their own.
struct TForm1Seams {
    std::unique_ptr<TOpenDialog> OpenDialog;      // Qt's file dialog when null
    std::unique_ptr<TMessageBoxes> MessageBoxes;  // Qt's message boxes when null
};

class TForm1 : public QWidget, private TFormView {
    Q_OBJECT
public:
    static constexpr int ClientWidth = FormLayout::ClientWidth;
    static constexpr int CompactClientHeight = FormLayout::CompactClientHeight;
    static constexpr int FrameAllowance = FormLayout::FrameAllowance;
    static constexpr int TallOuterHeight = FormLayout::TallOuterHeight;
    static constexpr int CompactOuterHeight = FormLayout::CompactOuterHeight;

    explicit TForm1(TForm1Seams seams = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    int OuterHeight() const { return height() + FrameAllowance; }
    TFlagAction Action() const { return form_.State().Action; }
    QColor StatusColour(TStatusColour colour) const;

    void ReportStatus(const QString& text, std::optional<TStatusColour> colour = std::nullopt);
    // A file named on the command line: opened as a drop is, under the error box.
    void OpenStartupFile(const QString& name);
    void LabelLogClick() { form_.LabelLogClick(); }
    // The batch outside the error box, as the benchmarks time it; names are the system's bytes.
    void RunBatchFile(const std::string& batchName, const std::string& baseDir) {
        form_.RunBatchFile(batchName, baseDir);
    }

    // The control of that name, made now if it is made on first use; null
    // for a name the window has none of.
    QWidget* Control(const QString& name);

    // Tests set when a long operation paints, by a clock of their own.
    void SetRepaintPaceForTests(TRepaintPace pace) { form_.SetRepaintPaceForTests(std::move(pace)); }

    // A stop signal closes the window: at once when it is idle, else once
    // the operation has stopped at a file boundary. The signals outlive the window.
    void WatchStopSignals(TStopSignals& stopSignals);

protected:
    // During an operation a close asks it to stop and closes the window
    // once it has stopped at a file boundary.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The view.
    void ShowControls(const TFormState& state) override;
    void ShowStatus(const std::string& text, TStatusColour colour) override;
    void ReadControls(TFormState& state) override;
    std::optional<std::string> PickFile() override;
    void ShowBox(const TFormBox& box) override;
    bool AskYesNo(const TFormBox& box) override;
    // Paints the window now and delivers what is not user input (a close, a
    // stop signal), through a gate that holds every click, key or drop
    // until the operation has ended.
    void PaintNow() override;
    void OperationEnded() override;
    void Close() override { close(); }

    void CreateControls();
    QWidget* MakeRow(const TControlEntry& row);
    QWidget* CreateControl(const TControlEntry& row, QWidget* parent);
    QWidget* Made(const std::string& name) const;
    // The captions of the controls made on first use, for the font to fit them too.
    std::vector<TLaterCaption> LaterCaptions();
    // Makes the control of that name and everything on it, in the places,
    // tab order and stacking they would have had if made with the others.
    void MakeOnFirstUse(const char* rootName);
    void MakeEffectPanel();
    void MakeLogView();
    void ConnectHandlers();
    void CentreOnScreen();
    void LayOutAnchored();
    void ShowFileName(const QString& name);
    void StopSignalArrived();

    std::unique_ptr<TOpenDialog> OpenDialog1;
    std::unique_ptr<TMessageBoxes> messageBoxes_;
    TOperationEventGate eventGate_;
    TForm form_;
    // The state the controls show, so that only what changed is set again.
    TFormState shown_;
    bool pushing_ = false;  // the form's state going onto the controls

    // What the effect panel shows, kept while it is not yet made.
    struct TEffectShown {
        std::uint8_t Flags = 0;
        std::string Value;
    } effectShown_;

    QHash<QString, QWidget*> made_;
    QButtonGroup* actions_ = nullptr;
    std::array<QRadioButton*, 3> choices_{};  // by TFlagAction
    TFlagBoxes textureBoxes_{};
    TFlagBoxes effectBoxes_{};
    QPushButton* ButtonOpen = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonLoadBatch = nullptr;
    QLabel* LabelFilename = nullptr;
    QFrame* PanelFlags = nullptr;
    QLineEdit* FlagValue = nullptr;
    QFrame* PanelEffectFlags = nullptr;
    QLineEdit* FlagEffectValue = nullptr;
    TClickableLabel* LabelLog = nullptr;
    TStatusLine* EditKestraneHacked = nullptr;
    TStatusLogView* ListKestraneHacked = nullptr;
    TStatusLogModel* logModel_ = nullptr;
};
