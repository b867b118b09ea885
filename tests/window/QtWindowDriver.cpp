/*
 * Drives one live TForm1 on behalf of the window cases, turning control names and standard types
 * into Qt widgets and calls. Actions and queries on a named control go through Control, which
 * looks the widget up anew each time, after which the method casts it to the class it needs. The
 * scripted file dialog and the recording message boxes are handed over to the form, while the
 * driver keeps plain pointers to both. A file answer is therefore queued with NextFile before the
 * click that asks for it, and the boxes that click raised are collected afterwards with TakeBoxes.
 */
#include "tests/window/QtWindowDriver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <set>

#include "window/ClickableLabel.h"
#include "window/WindowFont.h"

TQtWindowDriver::TQtWindowDriver() {
    auto recording = std::make_unique<TRecordingMessageBoxes>();
    auto scripted = std::make_unique<TScriptedOpenDialog>();
    // Both pointers are taken before the moves below, which leave the two local owners null.
    boxes_ = recording.get();
    dialog_ = scripted.get();
    form_ = std::make_unique<TForm1>(TForm1Seams{std::move(scripted), std::move(recording)});
    // isVisible is false for a child of a hidden window, so Shown could not tell controls apart
    // without this.
    form_->show();
}

TQtWindowDriver::~TQtWindowDriver() = default;

// Throws for an unknown name rather than returning null, so the callers need no null check of
// their own.
QWidget* TQtWindowDriver::Control(const std::string& name) const {
    auto* widget = form_->Control(QString::fromStdString(name));
    if (!widget) throw std::out_of_range("no control " + name);
    return widget;
}

// Buttons take Qt's click(), which does nothing on a disabled button. A clickable label has no
// such call and gets a simulated left click at its centre.
void TQtWindowDriver::Click(const std::string& control) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(control))) {
        button->click();
        return;
    }
    if (auto* label = qobject_cast<TClickableLabel*>(Control(control))) {
        QTest::mouseClick(label, Qt::LeftButton);
        return;
    }
    throw std::invalid_argument(control + " cannot be clicked");
}

// Emits toggled when the state changes but not clicked; a case that needs the clicked signal has
// to use Click.
void TQtWindowDriver::SetChecked(const std::string& control, bool checked) {
    qobject_cast<QAbstractButton*>(Control(control))->setChecked(checked);
}

void TQtWindowDriver::SetText(const std::string& control, const std::string& text) {
    qobject_cast<QLineEdit*>(Control(control))->setText(QString::fromStdString(text));
}

// The path is read as UTF-8. No path is queued as nullopt, which stays distinct from an empty file
// name.
void TQtWindowDriver::NextFile(const std::optional<std::string>& path) {
    dialog_->Script.push_back(path ? std::optional<QString>(QString::fromUtf8(path->c_str())) : std::nullopt);
}

void TQtWindowDriver::ReportStatus(const std::string& text, std::optional<TStatusColour> colour) {
    form_->ReportStatus(QString::fromStdString(text), colour);
}

bool TQtWindowDriver::Checked(const std::string& control) const {
    return qobject_cast<const QAbstractButton*>(Control(control))->isChecked();
}

bool TQtWindowDriver::Shown(const std::string& control) const { return Control(control)->isVisible(); }

bool TQtWindowDriver::Enabled(const std::string& control) const { return Control(control)->isEnabled(); }

std::string TQtWindowDriver::Text(const std::string& control) const {
    // The status line takes its text when the event loop next runs.
    QCoreApplication::sendPostedEvents();
    const QWidget* widget = Control(control);
    // None of these four widget classes derives from another, so the order of the casts does not
    // matter.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text().toStdString();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title().toStdString();
    throw std::invalid_argument(control + " shows no text");
}

std::vector<std::string> TQtWindowDriver::Log() const {
    // Reads the model and not the view, so lines scrolled out of sight are included.
    const QAbstractItemModel* model = static_cast<const QAbstractItemView*>(Control("ListKestraneHacked"))->model();
    std::vector<std::string> lines;
    for (int row = 0; row < model->rowCount(); ++row)
        lines.push_back(model->index(row, 0).data().toString().toStdString());
    return lines;
}

std::uint32_t TQtWindowDriver::StatusColour() const {
    // The mask drops the alpha byte: an opaque 0xFFA6CAF0 comes back as 0xA6CAF0.
    return Control("EditKestraneHacked")->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
}

std::uint32_t TQtWindowDriver::ButtonFaceColour() const {
    return form_->palette().color(QPalette::Button).rgb() & 0xFFFFFF;
}

std::vector<TShownBox> TQtWindowDriver::TakeBoxes() {
    std::vector<TShownBox> shown;
    // The exchange empties the record as it is read, so a box is handed out once and the next call
    // starts from nothing.
    for (const TMessageBox& box : std::exchange(boxes_->Shown, {})) {
        // TBoxIcon is only given Critical or None here, so another icon fails the test instead of
        // passing silently as None.
        EXPECT_TRUE(box.Icon == QMessageBox::Critical || box.Icon == QMessageBox::NoIcon) << box.Text.toStdString();
        shown.push_back({box.Title.toStdString(), box.Text.toStdString(),
                         box.Icon == QMessageBox::Critical ? TBoxIcon::Critical : TBoxIcon::None,
                         box.Buttons == QMessageBox::StandardButtons(QMessageBox::Ok)});
    }
    return shown;
}

std::string TQtWindowDriver::Title() const { return form_->windowTitle().toStdString(); }

bool TQtWindowDriver::HasIcon() const { return !form_->windowIcon().isNull(); }

TControlRect TQtWindowDriver::ClientArea() const { return {0, 0, form_->width(), form_->height()}; }

TControlRect TQtWindowDriver::Geometry(const std::string& control) const {
    // Relative to the parent widget, not to the form; Parent tells which widget that is.
    const QRect r = Control(control)->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

std::string TQtWindowDriver::Parent(const std::string& control) const {
    const QWidget* parent = Control(control)->parentWidget();
    // An empty string stands for the form itself.
    return parent == form_.get() ? std::string() : parent->objectName().toStdString();
}

std::vector<std::string> TQtWindowDriver::TabChain() const {
    std::set<std::string> names;
    for (const TControlEntry& entry : ControlTable()) names.insert(entry.Name);
    // Controls made on first use join the chain where they belong once made.
    for (const std::string& name : names) Control(name);
    std::vector<std::string> chain;
    // Qt's focus chain is a ring, so the walk starts after the form and ends on reaching it again.
    // Widgets whose names are not in the control table are passed over.
    for (QWidget* widget = form_->nextInFocusChain(); widget != form_.get(); widget = widget->nextInFocusChain())
        if (names.count(widget->objectName().toStdString())) chain.push_back(widget->objectName().toStdString());
    return chain;
}

bool TQtWindowDriver::ReadOnly(const std::string& control) const {
    return qobject_cast<const QLineEdit*>(Control(control))->isReadOnly();
}

std::string TQtWindowDriver::ToolTip(const std::string& control) const {
    return Control(control)->toolTip().toStdString();
}

// The leading :: is needed: without it the name would find this member, which takes a string, and
// not the free function for widgets.
bool TQtWindowDriver::CaptionFits(const std::string& control) const { return ::CaptionFits(*Control(control)); }
