// "Open...", "Save" and "Batch file...": the window's side of the operations.
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "BatchFile.h"
#include "IntegerText.h"
#include "MarkingOps.h"
#include "PaletteMark.h"
#include "SystemNames.h"
#include "TForm1.h"

namespace {

// How often a long batch lets the window repaint itself.
constexpr qint64 BatchRepaintIntervalMs = 200;

bool Bit(std::int32_t bits, int k) { return (bits >> k) & 1; }

std::uint8_t FlagBits(const QCheckBox* bit0, const QCheckBox* bit1, const QCheckBox* bit2, const QCheckBox* bit3) {
    return static_cast<std::uint8_t>(bit0->isChecked() | bit1->isChecked() << 1 | bit2->isChecked() << 2 |
                                     bit3->isChecked() << 3);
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
        Flag2D_4->setChecked(mark->Flag(0));
        Flag2D_3->setChecked(mark->Flag(1));
        Flag2D_2->setChecked(mark->Flag(2));
        Flag2D_1->setChecked(mark->Flag(3));
        FlagEffectValue->setText(QString::number(mark->Value));
        ReportStatus(QStringLiteral("Effect hack set !"), TStatusColour::Yellow);
        break;
    case TMarkKind::mkTexture:
        ChoiceFlags->setChecked(true);
        PanelEffectFlags->hide();
        PanelFlags->show();
        Flag1->setChecked(mark->Flag(0));
        Flag2->setChecked(mark->Flag(1));
        Flag3->setChecked(mark->Flag(2));
        Flag4->setChecked(mark->Flag(3));
        FlagValue->setText(QString::number(mark->Value));
        ReportStatus(QStringLiteral("Texture hack set !"), TStatusColour::Yellow);
        break;
    case TMarkKind::mkNone:
        for (QCheckBox* flag : {Flag1, Flag2, Flag3, Flag4}) flag->setChecked(false);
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
    state.TextureFlags = FlagBits(Flag1, Flag2, Flag3, Flag4);
    state.TextureValueText = FlagValue->text().toStdString();
    state.EffectFlags = FlagBits(Flag2D_4, Flag2D_3, Flag2D_2, Flag2D_1);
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
    Flag1->setChecked(Bit(flags, 0));
    Flag2->setChecked(Bit(flags, 1));
    Flag3->setChecked(Bit(flags, 2));
    Flag4->setChecked(Bit(flags, 3));
    FlagValue->setText(valueText);
    Flag2D_4->setChecked(Bit(flags, 4));
    Flag2D_3->setChecked(Bit(flags, 5));
    Flag2D_2->setChecked(Bit(flags, 6));
    Flag2D_1->setChecked(Bit(flags, 7));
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
