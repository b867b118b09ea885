// The file-open dialog behind an interface, so that tests can script it.
#pragma once

#include <QString>

class QWidget;

class TOpenDialog {
public:
    virtual ~TOpenDialog() = default;
    // Shows the dialog; false when the user cancelled.
    virtual bool Execute() = 0;
    // The name last chosen, a full path.
    virtual QString FileName() const = 0;
};

// Qt's file-open dialog with no filter, for one existing file; it leaves
// no settings behind.
class TQtOpenDialog : public TOpenDialog {
public:
    explicit TQtOpenDialog(QWidget* owner);
    bool Execute() override;
    QString FileName() const override { return fileName_; }

private:
    QWidget* owner_;
    QString fileName_;
};
