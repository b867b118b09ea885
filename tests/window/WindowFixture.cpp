/*
 * Builds a fresh window for each test around two test doubles, then works it and reads it back
 * through controls looked up by name. SetUp gives both doubles to the form but keeps plain
 * pointers, so that a test can script file names beforehand and inspect the recorded boxes
 * afterwards. State gathers what the window shows into one comparable value, which WithError turns
 * into the value expected after a failure.
 */
#include "tests/window/WindowFixture.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "tests/support/IffBuilder.h"

QString ToQString(const std::string& systemName) { return QString::fromUtf8(systemName.c_str()); }

void WindowTest::SetUp() {
    auto recording = std::make_unique<TRecordingMessageBoxes>();
    auto scripted = std::make_unique<TScriptedOpenDialog>();
    // Taken before the moves below empty both owners; the form owns the doubles from then on, so
    // these pointers end with it.
    boxes = recording.get();
    dialog = scripted.get();
    form = std::make_unique<TForm1>(TForm1Seams{std::move(scripted), std::move(recording)});
    form->show();
}

void WindowTest::TearDown() {
    // Every box a test caused must have been looked at.
    EXPECT_TRUE(boxes->Shown.empty()) << "unexpected box: " << boxes->Shown.front().Text.toStdString();
    // Last, because the check above reads the recorder that the form owns.
    form.reset();
}

void WindowTest::Click(const char* buttonName) { Control<QPushButton>(buttonName)->click(); }

void WindowTest::Choose(const std::string& path, const char* buttonName) {
    // Scripted before the click, since the dialog takes its next name during it.
    dialog->Script.push_back(ToQString(path));
    Click(buttonName);
}

QRgb WindowTest::StatusColour() const { return Edit("EditKestraneHacked")->palette().color(QPalette::Base).rgb(); }

QStringList WindowTest::Log() const {
    const QAbstractItemModel* model = Control<QAbstractItemView>("ListKestraneHacked")->model();
    QStringList items;
    for (int row = 0; row < model->rowCount(); ++row) items << model->index(row, 0).data().toString();
    return items;
}

TWindowState WindowTest::State() const {
    std::vector<bool> flags;
    for (const char* name : {"Flag1", "Flag2", "Flag3", "Flag4", "Flag2D_1", "Flag2D_2", "Flag2D_3", "Flag2D_4"})
        flags.push_back(Box(name)->isChecked());
    return {form->Action(),
            Shown("PanelFlags"),
            Shown("PanelEffectFlags"),
            flags,
            Edit("FlagValue")->text(),
            Edit("FlagEffectValue")->text(),
            Control<QLabel>("LabelFilename")->text(),
            Control<QPushButton>("ButtonSave")->isEnabled(),
            Status(),
            StatusColour(),
            static_cast<int>(Log().size())};
}

TWindowState WindowTest::WithError(TWindowState state, const QString& error) const {
    state.Status = error;
    state.StatusColour = form->palette().color(QPalette::Button).rgb();
    state.LogItems += 1;
    return state;
}

// The recorder is left empty, which TearDown asks for.
std::vector<TMessageBox> WindowTest::TakeBoxes() { return std::exchange(boxes->Shown, {}); }
