// The program keeps no settings and no state between runs: Open, a cancel,
// and a batch through Qt's real file dialog write nothing outside the
// palette files marked but the batch's undo journal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/window/WindowSeams.h"
#include "window/TForm1.h"

namespace {

// Answers the next file dialog once it is shown: picks the path, or cancels
// when the path is empty.
void AnswerNextDialog(const std::string& path, int triesLeft = 1000) {
    QTimer::singleShot(0, [path, triesLeft] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ASSERT_GT(triesLeft, 0) << "no file dialog was shown";
            AnswerNextDialog(path, triesLeft - 1);
            return;
        }
        if (path.empty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(QString::fromStdString(path));
        // As the dialog's Open button does: QFileDialog's own accept checks the choice.
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Every file below the folder, with its path.
std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (!entry.is_directory()) files.push_back(entry.path().string());
    return files;
}

}  // namespace

TEST(NoState, QtsFileDialogLeavesNothingBehind) {
    const char* home = std::getenv("PALETTE_FLAGS_TEST_HOME");
    ASSERT_NE(home, nullptr) << "run by the private home's main";
    TempDir dir;
    const std::string palette = dir.Write("palette.pal", PaletteFile(0x5F, 0x30, 0x2A));
    const std::string listed = dir.Write("listed.pal", PaletteFile(0, 0, 0));
    const std::string batch = dir.Write("batch.txt", "1 0 listed.pal\n");

    auto boxes = std::make_unique<TRecordingMessageBoxes>();
    TRecordingMessageBoxes* shown = boxes.get();
    TForm1 form(TForm1Seams{nullptr, std::move(boxes)});
    form.show();
    const auto click = [&](const char* button, const std::string& answer) {
        AnswerNextDialog(answer);
        form.findChild<QPushButton*>(QLatin1String(button))->click();
    };
    click("ButtonOpen", "");
    click("ButtonOpen", palette);
    click("ButtonLoadBatch", batch);
    QCoreApplication::sendPostedEvents();

    EXPECT_TRUE(shown->Shown.empty());
    // The batch ran, and then the opened palette was shown again.
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("EditKestraneHacked"))->text(),
              QStringLiteral("Texture hack set !"));
    EXPECT_EQ(ReadWholeFile(listed).substr(20, 3), std::string("\x5F\x10\x00", 3));
    const std::vector<std::string> left = FilesBelow(home);
    ASSERT_EQ(left.size(), 1u);
    const std::filesystem::path journal(left[0]);
    EXPECT_EQ(journal.parent_path(), std::filesystem::path(home) / "XDG_STATE_HOME" / "palette-flags" / "undo");
    EXPECT_EQ(journal.extension(), ".jsonl");
}
