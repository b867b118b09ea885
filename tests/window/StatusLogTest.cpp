// The status line, the log, and the error box that ends a failed handler.
#include <QElapsedTimer>
#include <stdexcept>

#include "WindowFixture.h"
#include "window/ErrorBox.h"

TEST_F(WindowTest, ReportStatusSetsTheLineAndAppendsEveryMessage) {
    form->ReportStatus(QStringLiteral("Found palette chunk."), TStatusColour::SkyBlue);
    form->ReportStatus(QStringLiteral("Found palette chunk."));
    EXPECT_EQ(Status(), QStringLiteral("Found palette chunk."));
    // A message without a colour keeps the one before.
    EXPECT_EQ(StatusColour(), qRgb(166, 202, 240));
    form->ReportStatus(QStringLiteral("Hi-res flag set !"), TStatusColour::Yellow);
    EXPECT_EQ(StatusColour(), qRgb(255, 255, 0));
    EXPECT_EQ(Log(), QStringList({"Found palette chunk.", "Found palette chunk.", "Hi-res flag set !"}));
}

TEST_F(WindowTest, TheLogTakesManyMessagesInConstantTimeEach) {
    // Unfolded, so the view follows every insertion.
    form->LabelLogClick();
    const auto timePerMessage = [&](int count) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) form->ReportStatus(QString::number(i));
        return static_cast<double>(timer.nsecsElapsed()) / count;
    };
    const double few = timePerMessage(2'000);
    const double many = timePerMessage(200'000);
    EXPECT_EQ(Log().size(), 202'000);
    EXPECT_LT(many, few * 5) << "a message costs more the longer the log is";
}

TEST(ErrorBoxText, AppendsAPeriodUnlessTheMessageEndsInOne) {
    EXPECT_EQ(ErrorBoxText(QStringLiteral("File not found")), QStringLiteral("File not found."));
    EXPECT_EQ(ErrorBoxText(QStringLiteral("Done.")), QStringLiteral("Done."));
    EXPECT_EQ(ErrorBoxText(QStringLiteral("'  ' is not a valid integer value")),
              QStringLiteral("'  ' is not a valid integer value."));
}

TEST(RunGuarded, ShowsTheExceptionInTheApplicationsErrorBoxAndGoesOn) {
    TRecordingMessageBoxes boxes;
    bool after = false;
    RunGuarded(boxes, [] { throw std::runtime_error("Read beyond end of file"); });
    RunGuarded(boxes, [] { throw 42; });
    RunGuarded(boxes, [&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.Shown.size(), 2u);
    EXPECT_EQ(boxes.Shown[0].Title, QStringLiteral("Palette flags"));
    EXPECT_EQ(boxes.Shown[0].Text, QStringLiteral("Read beyond end of file."));
    EXPECT_EQ(boxes.Shown[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.Shown[0].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(boxes.Shown[1].Text, QStringLiteral("Unknown error."));
}
