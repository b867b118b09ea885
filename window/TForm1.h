// The one window: the action choice, the texture and effect flag panels, the
// opened file's name, the status line and the log.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "form/RepaintPace.h"
#include "operations/Action.h"
#include "operations/MarkRequest.h"
#include "operations/Report.h"
#include "window/MessageBoxes.h"
#include "window/OpenDialog.h"
#include "window/OperationEventGate.h"

class QCheckBox;
class QFrame;
class QGroupBox;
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
using TFlagBoxes = std::array<QCheckBox*, 4>;

// What the window talks to outside itself; tests hand in their own.
struct TForm1Seams {
    std::unique_ptr<TOpenDialog> OpenDialog;      // Qt's file dialog when null
    std::unique_ptr<TMessageBoxes> MessageBoxes;  // Qt's message boxes when null
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 388;
    static constexpr int CompactClientHeight = 296;
    // The outer height counts the title bar and borders as this fixed
    // allowance, so the fold rule does not depend on the window manager.
    static constexpr int FrameAllowance = 29;
    static constexpr int TallOuterHeight = 450;
    static constexpr int CompactOuterHeight = CompactClientHeight + FrameAllowance;

    explicit TForm1(TForm1Seams seams = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    int OuterHeight() const { return height() + FrameAllowance; }
    TFlagAction Action() const;
    QColor StatusColour(TStatusColour colour) const;

    void ReportStatus(const QString& text, std::optional<TStatusColour> colour = std::nullopt);

    void ShowFileFlags(const QString& name);
    // What "Open..." does once a name is chosen; dropped files go the same way.
    void OpenFile(const QString& name);
    // A file named on the command line: opened as a drop is, under the error box.
    void OpenStartupFile(const QString& name);
    // Names here are the system's bytes, as the operations and batch files hold them.
    void SaveFileFlags(const std::string& name);
    void RunBatchFile(const std::string& batchName, const std::string& baseDir);

    void FormCreate();
    void ChoiceFlagsClick();
    void ChoiceHiResClick();
    void ChoiceEffectFlagsClick();
    void LabelLogClick();
    void ButtonOpenClick();
    void ButtonSaveClick();
    void ButtonLoadBatchClick();

    // Tests set when a long operation paints, by a clock of their own.
    void SetRepaintPaceForTests(TRepaintPace pace) { pacer_ = TRepaintPacer(std::move(pace)); }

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
    void CreateControls();
    void ConnectHandlers();
    void CentreOnScreen();
    void LayOutAnchored();
    void ShowPanelsForAction();
    void LoadShownRecord();
    void ShowOpenedFileAgain();
    void ShowFileName(const QString& name);
    bool CheckValueField(QLineEdit* field);
    TMarkRequest RequestFromControls() const;
    TReportStatus Reporter();
    // The flag boxes of each panel.
    const TFlagBoxes& TextureBoxes() const { return textureBoxes_; }
    const TFlagBoxes& EffectBoxes() const { return effectBoxes_; }
    void RunHandler(void (TForm1::*handler)());
    // Runs one operation to its end under the error box; the error, if any,
    // then goes on the status line and into the log.
    void RunOperation(const std::function<void()>& operation);
    // Called by the operations as they go: now and then the window is
    // painted and what is not user input delivered (a close, a stop
    // signal), through a gate that holds every click, key or drop until the
    // operation has ended.
    void KeepPainted();
    void StopSignalArrived();
    void PaintNow();

    std::unique_ptr<TOpenDialog> OpenDialog1;
    std::unique_ptr<TMessageBoxes> messageBoxes_;
    // The file last opened with "Open...": the one LabelFilename shows and
    // "Save" writes. Batch files chosen in the same dialog never replace it.
    QString openedFile_;
    bool operationRunning_ = false;
    TRepaintPacer pacer_;
    TOperationEventGate eventGate_;
    // The batch record last shown: its flags and value reach the flag
    // controls when the window is painted and when the batch ends, since
    // loading them costs more than a save and no one sees them in between.
    struct TShownRecord {
        std::int32_t Flags;
        std::int32_t Value;
    };
    std::optional<TShownRecord> shownRecord_;

    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* ChoiceFlags = nullptr;
    QRadioButton* ChoiceHiRes = nullptr;
    QRadioButton* ChoiceEffectFlags = nullptr;
    QPushButton* ButtonOpen = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonLoadBatch = nullptr;
    QLabel* LabelFilename = nullptr;
    QFrame* PanelFlags = nullptr;
    TFlagBoxes textureBoxes_{};
    QLabel* Label1 = nullptr;
    QLineEdit* FlagValue = nullptr;
    QLabel* Label4 = nullptr;
    QFrame* PanelEffectFlags = nullptr;
    TFlagBoxes effectBoxes_{};
    QLabel* Label2 = nullptr;
    QLineEdit* FlagEffectValue = nullptr;
    QLabel* Label3 = nullptr;
    TClickableLabel* LabelLog = nullptr;
    TStatusLine* EditKestraneHacked = nullptr;
    TStatusLogView* ListKestraneHacked = nullptr;
    TStatusLogModel* logModel_ = nullptr;
};
