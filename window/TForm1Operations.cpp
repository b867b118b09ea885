// "Open...", "Save" and "Batch file...": the window's side of the operations.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "marking/PaletteMark.h"
#include "operations/BatchFile.h"
#include "operations/FirstMap.h"
#include "operations/IntegerText.h"
#include "operations/MarkingOps.h"
#include "operations/Messages.h"
#include "window/SystemText.h"
#include "window/TForm1.h"

namespace {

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
    ShowFileName(name);
    openedFile_ = name;
    ButtonSave->setEnabled(true);
}

void TForm1::ShowFileName(const QString& name) {
    // The window cannot grow: a long path gives up its middle, so that its
    // start and the file's name show, and the tooltip holds it whole.
    const int room = ClientWidth - 2 * LabelFilename->x();
    const QFontMetrics metrics = LabelFilename->fontMetrics();
    // Qt's elided text can come out a few pixels wider than asked for.
    QString shown = name;
    for (int width = room; width > 0 && metrics.horizontalAdvance(shown) > room; width -= 4)
        shown = metrics.elidedText(name, Qt::ElideMiddle, width);
    LabelFilename->setText(shown);
    LabelFilename->setToolTip(name);
    LabelFilename->adjustSize();
    if (LabelFilename->width() > room) LabelFilename->resize(room, LabelFilename->height());
}

void TForm1::ShowFileFlags(const QString& name) {
    const std::string systemName = ToSystemName(name);
    const TFirstMap first = ReadFirstMap(systemName);
    if (first.Kind == TFirstMapKind::NoPalette) {
        ReportStatus(QString::fromUtf8(Messages::NoPalette), TStatusColour::ButtonFace);
        return;
    }
    // No marking can be read from such a map: the controls stay as they are.
    if (first.Kind == TFirstMapKind::TooShort) {
        ReportStatus(FromSystemText(Messages::MapTooShort(systemName)), TStatusColour::ButtonFace);
        return;
    }
    const TPaletteMark& mark = first.Mark;
    switch (mark.Kind) {
    case TMarkKind::mkHiRes:
        ChoiceHiRes->setChecked(true);
        PanelFlags->hide();
        ReportStatus(QString::fromUtf8(Messages::HiResSet), TStatusColour::Yellow);
        break;
    case TMarkKind::mkEffect:
        ChoiceEffectFlags->setChecked(true);
        PanelFlags->hide();
        PanelEffectFlags->show();
        SetFlagBoxes(EffectBoxes(), mark.Flags);
        FlagEffectValue->setText(QString::number(mark.Value));
        ReportStatus(QString::fromUtf8(Messages::EffectSet), TStatusColour::Yellow);
        break;
    case TMarkKind::mkTexture:
        ChoiceFlags->setChecked(true);
        PanelEffectFlags->hide();
        PanelFlags->show();
        SetFlagBoxes(TextureBoxes(), mark.Flags);
        FlagValue->setText(QString::number(mark.Value));
        ReportStatus(QString::fromUtf8(Messages::TextureSet), TStatusColour::Yellow);
        break;
    case TMarkKind::mkNone:
        SetFlagBoxes(TextureBoxes(), 0);
        FlagValue->setText(QStringLiteral("0"));
        FlagEffectValue->setText(QStringLiteral("0"));
        ReportStatus(QString::fromUtf8(Messages::NotMarked), TStatusColour::ButtonFace);
        break;
    }
}

// One blank or nothing counts as 0; anything else must be an integer in
// 0..4095. False, with the "Error" box shown, when it is out of range.
bool TForm1::CheckValueField(QLineEdit* field) {
    const QString typed = field->text();
    if (typed.isEmpty() || typed == QStringLiteral(" ")) field->setText(QStringLiteral("0"));
    const std::int32_t value = ParseInteger(field->text().toStdString());
    if (value >= 0 && value <= MaxMarkValue) return true;
    messageBoxes_->Show({QString::fromUtf8(Messages::ValueOutOfRangeTitle),
                         QString::fromUtf8(Messages::ValueOutOfRange), QMessageBox::NoIcon, QMessageBox::Ok});
    return false;
}

void TForm1::ButtonSaveClick() {
    if (openedFile_.isEmpty()) return;
    if (!CheckValueField(FlagValue)) return;
    // The effect value is held to the same rule when it is the one written.
    if (Action() == TFlagAction::faEffectFlags && !CheckValueField(FlagEffectValue)) return;
    SaveFileFlags(ToSystemName(openedFile_));
}

TMarkRequest TForm1::RequestFromControls() const {
    switch (Action()) {
    case TFlagAction::faHiRes: return {TFlagAction::faHiRes, 0, 0};
    case TFlagAction::faEffectFlags:
        return {TFlagAction::faEffectFlags, FlagBits(EffectBoxes()),
                ParseInteger(FlagEffectValue->text().toStdString())};
    case TFlagAction::faTextureFlags: break;
    }
    return {TFlagAction::faTextureFlags, FlagBits(TextureBoxes()), ParseInteger(FlagValue->text().toStdString())};
}

TReportStatus TForm1::Reporter() {
    return [this](const std::string& text, std::optional<TStatusColour> colour) {
        ReportStatus(FromSystemText(text), colour);
    };
}

void TForm1::SaveFileFlags(const std::string& name) {
    TSaveOptions options;
    options.Tick = [this] { KeepPainted(); };
    SaveFileMarks(name, RequestFromControls(), Reporter(), options);
}

void TForm1::ButtonLoadBatchClick() {
    if (!OpenDialog1->Execute()) return;
    const std::string batchName = ToSystemName(OpenDialog1->FileName());
    RunBatchFile(batchName, BatchBaseDirOf(batchName));
}

void TForm1::LoadShownRecord() {
    if (!shownRecord_) return;
    const QString valueText = QString::number(shownRecord_->Value);
    SetFlagBoxes(TextureBoxes(), RecordTextureFlags(shownRecord_->Flags));
    FlagValue->setText(valueText);
    SetFlagBoxes(EffectBoxes(), RecordEffectFlags(shownRecord_->Flags));
    FlagEffectValue->setText(valueText);
    shownRecord_.reset();
}

void TForm1::RunBatchFile(const std::string& batchName, const std::string& baseDir) {
    TBatchHooks hooks;
    hooks.Report = Reporter();
    hooks.ShowRecord = [this](const TBatchRecord& record) {
        shownRecord_ = TShownRecord{record.Flags, record.Value};
        KeepPainted();
    };
    hooks.Tick = [this] { KeepPainted(); };
    try {
        RunBatch(batchName, baseDir, Action(), hooks);
    } catch (...) {
        LoadShownRecord();
        ShowOpenedFileAgain();
        throw;
    }
    LoadShownRecord();
    ShowOpenedFileAgain();
}

// The controls beside the file's name must hold that file's marking, or
// Save would write the batch's last record into it.
void TForm1::ShowOpenedFileAgain() {
    if (openedFile_.isEmpty()) return;
    try {
        ShowFileFlags(openedFile_);
    } catch (const std::exception& e) {
        // What the controls hold is not the file's: Save waits for an Open.
        ButtonSave->setEnabled(false);
        ReportStatus(FromSystemText(ToSystemName(openedFile_) + ": " + e.what()), TStatusColour::ButtonFace);
    }
}
