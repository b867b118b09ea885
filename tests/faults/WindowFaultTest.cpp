// Faults met through the window's buttons: the error box shows the message,
// the file stays as it was, and the window goes on working.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/faults/FaultSupport.h"
#include "tests/support/IffBuilder.h"
#include "tests/window/WindowSeams.h"
#include "window/TForm1.h"

namespace {

// One fault as a user would meet it. Make returns nullopt when this machine cannot create the
// file, and the test is then skipped. A null Arm means the file is itself the fault, with nothing
// to inject.
struct TWindowFault {
    std::string Label;
    std::function<std::optional<std::string>(TFaultSite&)> Make;
    const char* Button;  // "ButtonSave" saves the file after opening it
    std::function<std::shared_ptr<void>()> Arm;
    const char* BoxText;
};

void PrintTo(const TWindowFault& c, std::ostream* os) { *os << c.Label; }

std::optional<std::string> Palette(TFaultSite& s) { return s.Dir().Write("p.pal", PaletteFile(1, 2, 3)); }

// The box texts end in a period that the messages in OpsFaultTest lack: "Disk full" there is "Disk
// full." here. The full disk row lets one byte of the marking out before the error, so the
// unchanged state checked afterwards also shows that this byte was put back.
const std::vector<TWindowFault> Faults = {
    {"OpenMissingFile", [](TFaultSite& s) { return std::optional(s.Dir().PathOf("missing.pal")); }, "ButtonOpen",
     nullptr, "File not found."},
    {"OpenDirectory", [](TFaultSite& s) { return std::optional(s.Folder("folder.pal")); }, "ButtonOpen", nullptr,
     "File access denied."},
    {"OpenFifoWithoutWriter", [](TFaultSite& s) { return std::optional(s.Fifo("fifo.pal")); }, "ButtonOpen", nullptr,
     "File access denied."},
    {"OpenReadOnlyFile", [](TFaultSite& s) { return s.ImmutablePalette("locked.pal"); }, "ButtonOpen", nullptr,
     "File access denied."},
    {"SaveOnAFullDisk", Palette, "ButtonSave",
     [] { return std::make_shared<TScopedFileFault>(WriteFault(1, 1, ENOSPC)); }, "Disk full."},
    {"BatchFromACharacterDevice", [](TFaultSite&) { return std::optional<std::string>("/dev/zero"); },
     "ButtonLoadBatch", nullptr, "File access denied."},
};

class WindowFault : public testing::TestWithParam<TWindowFault> {
protected:
    void SetUp() override {
        // The form takes ownership of both seams, so their plain pointers are taken before the
        // moves. They stay good for as long as form lives.
        auto recorded = std::make_unique<TRecordingMessageBoxes>();
        auto picked = std::make_unique<TScriptedOpenDialog>();
        boxes = recorded.get();
        dialog = picked.get();
        form = std::make_unique<TForm1>(TForm1Seams{std::move(picked), std::move(recorded)});
        form->show();
    }

    // The path is queued before the click because click() runs the handler before it returns, and
    // the handler asks the dialog at once. An empty path queues nothing, which is what a save
    // needs.
    void Click(const char* button, const std::string& picked = {}) {
        if (!picked.empty()) dialog->Script.push_back(QString::fromStdString(picked));
        form->findChild<QPushButton*>(QLatin1String(button))->click();
    }
    // What the status line shows once the event loop has run.
    QString Status() const {
        QCoreApplication::sendPostedEvents();
        return form->findChild<QLineEdit*>(QStringLiteral("EditKestraneHacked"))->text();
    }

    TFaultSite site;
    TRecordingMessageBoxes* boxes = nullptr;
    TScriptedOpenDialog* dialog = nullptr;
    std::unique_ptr<TForm1> form;
};

TEST_P(WindowFault, ShowsTheMessageInTheErrorBoxAndGoesOn) {
    const TWindowFault& c = GetParam();
    const std::optional<std::string> path = c.Make(site);
    if (!path) GTEST_SKIP() << "this file system cannot make a file read-only for root (chattr +i)";
    const bool saving = std::string(c.Button) == "ButtonSave";
    // The open comes before the fault is armed and before the state is taken, so the save alone
    // meets the fault and is compared with the file as opened.
    if (saving) Click("ButtonOpen", *path);
    const TNodeState before = StateOf(*path);
    {
        // Both guards end with this block, so the good file below is opened with no fault armed.
        // The watchdog is there because opening a fifo that has no writer can block for good.
        const std::shared_ptr<void> armed = c.Arm ? c.Arm() : nullptr;
        const TWatchdog watchdog(std::chrono::seconds(5));
        // A save passes no path: one left in the script could be picked by the later open of
        // good.pal.
        Click(c.Button, saving ? std::string() : *path);
    }

    // An ASSERT, since the lines below index the first box.
    ASSERT_EQ(boxes->Shown.size(), 1u);
    EXPECT_EQ(boxes->Shown[0].Title, QStringLiteral("Palette flags"));
    EXPECT_EQ(boxes->Shown[0].Text, QString::fromUtf8(c.BoxText));
    EXPECT_EQ(boxes->Shown[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(StateOf(*path), before);

    // 0x5F marks a texture. The box count must still be 1 after this open.
    const std::string good = site.Dir().Write("good.pal", PaletteFile(0x5F, 0x10, 0x00));
    Click("ButtonOpen", good);
    EXPECT_EQ(Status(), QStringLiteral("Texture hack set !"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("LabelFilename"))->text(), QString::fromStdString(good));
    EXPECT_EQ(boxes->Shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, WindowFault, testing::ValuesIn(Faults),
                         [](const auto& info) { return info.param.Label; });

}  // namespace
