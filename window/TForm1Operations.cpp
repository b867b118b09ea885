// "Open...", "Save" and "Batch file...": the window's side of the operations.
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "marking/PaletteMark.h"
#include "operations/BatchFile.h"
#include "operations/IntegerText.h"
#include "operations/MarkingOps.h"
#include "window/SystemNames.h"
#include "window/TForm1.h"

namespace {

// How often a long batch lets the window repaint itself.
constexpr qint64 BatchRepaintIntervalMs = 200;

// Four flag boxes, the one for flag bit k (FlagWord bit 12 + k) at index k.
using TFlagBoxes = std::array<QCheckBox*, 4>;

std::uint8_t FlagBits(const TFlagBoxes& boxes) {
    std::uint8_t bits = 0;
    for (int k = 0; k < 4; ++k)
        if (boxes[k]->isChecked()) bits |= static_cast<std::uint8_t>(1 << k);
    return bits;
}

void SetFlagBoxes(const TFlagBoxes& boxes, std::uint8_t bits) {
    for (int k = 0; k < 4; ++k) boxes[k]->setChecked((bits >> k) & 1);
}

}  // namespace

void TForm1::ButtonOpenClick() {
    if (!OpenDialog1->Execute()) return;
    OpenFile(OpenDialog1->FileName());
}

void TForm1::OpenFile(const QString& name) {
    ShowFileFlags(name);
    LabelFilename->setText(name);
    LabelFilename->adjustSize();
    openedFile_ = name;
    ButtonSave->setEnabled(true);
}

void TForm1::ShowFileFlags(const QString& name) {
    const std::optional<TPaletteMark> mark = ReadFileMark(ToSystemName(name));
    if (!mark) {
        ReportStatus(QStringLiteral("No palette found."));
        return;
    }
    switch (mark->Kind) {
    case TMarkKind::mkHiRes:
        ChoiceHiRes->setChecked(true);
        PanelFlags->hide();
        ReportStatus(QStringLiteral("Hi-res flag set !"), TStatusColour::Yellow);
        break;
    case TMarkKind::mkEffect:
        ChoiceEffectFlags->setChecked(true);
        PanelFlags->hide();
        PanelEffectFlags->show();
        SetFlagBoxes({Flag2D_4, Flag2D_3, Flag2D_2, Flag2D_1}, mark->Flags);
        FlagEffectValue->setText(QString::number(mark->Value));
        ReportStatus(QStringLiteral("Effect hack set !"), TStatusColour::Yellow);
        break;
    case TMarkKind::mkTexture:
        ChoiceFlags->setChecked(true);
        PanelEffectFlags->hide();
        PanelFlags->show();
        SetFlagBoxes({Flag1, Flag2, Flag3, Flag4}, mark->Flags);
        FlagValue->setText(QString::number(mark->Value));
        ReportStatus(QStringLiteral("Texture hack set !"), TStatusColour::Yellow);
        break;
    case TMarkKind::mkNone:
        SetFlagBoxes({Flag1, Flag2, Flag3, Flag4}, 0);
        FlagValue->setText(QStringLiteral("0"));
        FlagEffectValue->setText(QStringLiteral("0"));
        ReportStatus(QStringLiteral("Not Hacked yet"), TStatusColour::ButtonFace);
        break;
    }
}

void TForm1::ButtonSaveClick() {
    if (openedFile_.isEmpty()) return;
    const QString typed = FlagValue->text();
    if (typed.isEmpty() || typed == QStringLiteral(" ")) FlagValue->setText(QStringLiteral("0"));
    const std::int32_t value = ParseInteger(FlagValue->text().toStdString());
    if (value < 0 || value > MaxMarkValue) {
        messageBoxes_->Show({QStringLiteral("Error"),
                             QStringLiteral("The flags value must be a positive integer lower than 4096."),
                             QMessageBox::NoIcon, QMessageBox::Ok});
        return;
    }
    SaveFileFlags(ToSystemName(openedFile_));
}

TFlagControlsState TForm1::ControlsState() const {
    TFlagControlsState state;
    state.Action = Action();
    state.TextureFlags = FlagBits({Flag1, Flag2, Flag3, Flag4});
    state.TextureValueText = FlagValue->text().toStdString();
    state.EffectFlags = FlagBits({Flag2D_4, Flag2D_3, Flag2D_2, Flag2D_1});
    state.EffectValueText = FlagEffectValue->text().toStdString();
    return state;
}

void TForm1::SaveFileFlags(const std::string& name) {
    SaveFileMarks(
        name, [this] { return ControlsState(); },
        [this](const std::string& text, std::optional<TStatusColour> colour) {
            ReportStatus(FromSystemText(text), colour);
        });
}

void TForm1::ButtonLoadBatchClick() {
    if (!OpenDialog1->Execute()) return;
    const std::string batchName = ToSystemName(OpenDialog1->FileName());
    RunBatchFile(batchName, BatchBaseDirOf(batchName));
}

void TForm1::LoadBatchControls(std::int32_t flags, std::int32_t value) {
    const QString valueText = QString::number(value);
    SetFlagBoxes({Flag1, Flag2, Flag3, Flag4}, RecordTextureFlags(flags));
    FlagValue->setText(valueText);
    SetFlagBoxes({Flag2D_4, Flag2D_3, Flag2D_2, Flag2D_1}, RecordEffectFlags(flags));
    FlagEffectValue->setText(valueText);
}

void TForm1::RunBatchFile(const std::string& batchName, const std::string& baseDir) {
    QElapsedTimer sincePaint;
    sincePaint.start();
    TBatchHooks hooks;
    hooks.Report = [this](const std::string& text, std::optional<TStatusColour> colour) {
        ReportStatus(FromSystemText(text), colour);
    };
    hooks.LoadControls = [this, &sincePaint](std::int32_t flags, std::int32_t value) {
        LoadBatchControls(flags, value);
        // The status line now shows the record under way: a few times a second
        // the window repaints it; user input waits until the batch has ended.
        if (sincePaint.elapsed() >= BatchRepaintIntervalMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
    };
    hooks.Save = [this](const std::string& name) { SaveFileFlags(name); };
    RunBatch(batchName, baseDir, hooks);
}
