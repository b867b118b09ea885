// A window on the offscreen platform with a scripted file dialog and
// recorded message boxes, and helpers to reach its controls by name.
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QCoreApplication>
#include <QLineEdit>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/window/WindowSeams.h"
#include "window/TForm1.h"

// What a failing operation must leave as it was.
struct TWindowState {
    TFlagAction Action;
    bool TexturePanelShown;
    bool EffectPanelShown;
    std::vector<bool> Flags;  // Flag1..Flag4, Flag2D_1..Flag2D_4
    QString FlagValue;
    QString FlagEffectValue;
    QString FileName;
    bool SaveEnabled;
    QString Status;
    QRgb StatusColour;
    int LogItems;
    bool operator==(const TWindowState&) const = default;
};

QString ToQString(const std::string& systemName);

// Readable failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class TWidget>
    TWidget* Control(const char* name) const {
        auto* widget = qobject_cast<TWidget*>(form->Control(QLatin1String(name)));
        if (!widget) ADD_FAILURE() << "no control " << name;
        return widget;
    }
    QCheckBox* Box(const char* name) const { return Control<QCheckBox>(name); }
    QLineEdit* Edit(const char* name) const { return Control<QLineEdit>(name); }
    bool Shown(const char* name) const { return Control<QWidget>(name)->isVisible(); }

    void Click(const char* buttonName);
    // Picks the name in the file dialog and clicks the button that shows it.
    void Choose(const std::string& path, const char* buttonName);
    void Open(const std::string& path) { Choose(path, "ButtonOpen"); }

    // What the status line shows once the event loop has run.
    QString Status() const {
        QCoreApplication::sendPostedEvents();
        return Edit("EditKestraneHacked")->text();
    }
    QRgb StatusColour() const;
    QStringList Log() const;
    TWindowState State() const;
    // What a failed operation leaves: the window as it was, but for the
    // error on the status line, on the button-face colour, and in the log.
    TWindowState WithError(TWindowState state, const QString& error) const;
    // The message boxes shown since the last call.
    std::vector<TMessageBox> TakeBoxes();

    TempDir dir;
    TRecordingMessageBoxes* boxes = nullptr;
    TScriptedOpenDialog* dialog = nullptr;
    std::unique_ptr<TForm1> form;
};
