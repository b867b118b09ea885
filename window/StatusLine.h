// The status line: a read-only edit showing the latest message.
#pragma once

#include <QLineEdit>
#include <QString>

// Laying out an edit's text costs tens of microseconds, more than a whole
// save, and a batch reports several messages per file. So the edit takes the
// newest text when the event loop next runs, before anything is painted;
// StatusText() is the status line's text at once.
class TStatusLine : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

    void SetStatusText(const QString& text);
    const QString& StatusText() const { return text_; }
    // The edit takes the newest text now, for a paint while the event loop
    // does not run.
    void ShowNow();

private:
    QString text_;
    bool shownPending_ = false;
};
