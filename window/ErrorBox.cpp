#include "window/ErrorBox.h"

#include <exception>

#include "window/MessageBoxes.h"
#include "window/ProgramIdentity.h"
#include "window/SystemText.h"

QString ErrorBoxText(const QString& message) {
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

std::optional<QString> RunGuarded(TMessageBoxes& boxes, const std::function<void()>& handler) {
    QString message;
    try {
        handler();
        return std::nullopt;
    } catch (const std::exception& e) {
        message = FromSystemText(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Shown outside the catch, so the box's own event loop runs with no
    // exception in flight.
    const QString text = ErrorBoxText(message);
    boxes.Show({QString::fromUtf8(ApplicationTitle), text, QMessageBox::Critical, QMessageBox::Ok});
    return text;
}
