// Modal message boxes behind an interface, so that tests can record them.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

struct TMessageBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
};

class TMessageBoxes {
public:
    virtual ~TMessageBoxes() = default;
    // Shows the box modally and returns when the user closed it.
    virtual void Show(const TMessageBox& box) = 0;
    // The box with Yes and No (its Buttons): true when the user chose Yes.
    virtual bool Ask(const TMessageBox& box) = 0;
};

// Qt's message box, owned by the active window (or by the fallback owner
// when no window of ours is active).
class TQtMessageBoxes : public TMessageBoxes {
public:
    explicit TQtMessageBoxes(QWidget* fallbackOwner) : fallbackOwner_(fallbackOwner) {}
    void Show(const TMessageBox& box) override;
    bool Ask(const TMessageBox& box) override;

private:
    QWidget* fallbackOwner_;
};
