// A close or a stop signal during a save or a batch: the file under way is
// finished, or left as it was when the save was still scanning, and the
// window closes once the operation has stopped. The request is made at a
// read or write of the test's choosing, through the file layer's fault seam.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>
#include <csignal>

#include "iff/FileLayer.h"
#include "operations/StopRequest.h"
#include "operations/StopSignals.h"
#include "tests/support/IffBuilder.h"
#include "tests/window/WindowFixture.h"

namespace {

constexpr int Maps = 100;
const std::string Marked("\x5F\x10\x00", 3);  // a batch record "1 0", or Flag1 under the texture action

std::string MarkedEverywhere() {
    std::string bytes = ManyMapsFile(Maps);
    for (std::size_t i = 0; i < Maps; ++i) bytes.replace(12 + 8 + i * 14, 3, Marked);
    return bytes;
}

class StopTest : public WindowTest {
protected:
    void SetUp() override {
        ClearStopRequest();
        WindowTest::SetUp();
        QCoreApplication::processEvents();
        // Every call of the operations paints, and so delivers what waits.
        form->SetRepaintPaceForTests({0, 1, [] { return 0; }});
    }
    void TearDown() override {
        SetFileFault({});
        WindowTest::TearDown();
        ClearStopRequest();
    }

    // Runs `act` at the n-th call of the kind.
    void At(TFileCall kind, int n, std::function<void()> act) {
        auto calls = std::make_shared<int>(0);
        SetFileFault([=](TFileCall call, std::size_t&) {
            if (call == kind && ++*calls == n) act();
            return 0;
        });
    }
};

TEST_F(StopTest, ACloseDuringABatchFinishesTheFileUnderWayAndThenClosesTheWindow) {
    std::vector<std::string> files;
    std::string text;
    for (int i = 1; i <= 5; ++i) {
        files.push_back(dir.Write("p" + std::to_string(i) + ".pal", ManyMapsFile(Maps)));
        text += "1 0 p" + std::to_string(i) + ".pal\n";
    }
    // As the window system asks: a close waiting for the window while the
    // second file's maps are written.
    At(TFileCall::Write, Maps + Maps / 2,
       [this] { QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent); });
    Choose(dir.Write("batch.txt", text), "ButtonLoadBatch");

    EXPECT_TRUE(ReadWholeFile(files[0]) == MarkedEverywhere());
    EXPECT_TRUE(ReadWholeFile(files[1]) == MarkedEverywhere()) << "the file under way is finished";
    for (std::size_t i = 2; i < files.size(); ++i)
        EXPECT_TRUE(ReadWholeFile(files[i]) == ManyMapsFile(Maps)) << files[i];
    EXPECT_EQ(Log().back(), QStringLiteral("Batch stopped after 2 of 5 records."));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(StopRequested(), TStopCause::WindowClosed);
}

TEST_F(StopTest, AStopRequestDuringASaveFinishesItsWritesOrLeavesItsScanAndClosesTheWindow) {
    struct TCase {
        TFileCall Call;
        bool Written;
    };
    for (const TCase c : {TCase{TFileCall::Read, false}, TCase{TFileCall::Write, true}}) {
        ClearStopRequest();
        form->show();
        const std::string path = dir.Write("many.pal", ManyMapsFile(Maps));
        Open(path);
        Box("Flag1")->setChecked(true);
        // What the handler of SIGTERM does.
        // The scan reads the file's headers in one read; the writes are one each.
        At(c.Call, c.Call == TFileCall::Read ? 1 : Maps / 2, [] { RequestStop(TStopCause::Terminate); });
        Click("ButtonSave");
        SetFileFault({});

        EXPECT_TRUE(ReadWholeFile(path) == (c.Written ? MarkedEverywhere() : ManyMapsFile(Maps))) << c.Written;
        EXPECT_EQ(Log().back(),
                  c.Written ? ToQString(path) + ": File Saved." : QStringLiteral("Stopped: nothing written."));
        EXPECT_FALSE(form->isVisible()) << c.Written;
    }
}

#ifndef _WIN32
TEST_F(StopTest, ASignalWhileTheWindowIsIdleClosesIt) {
    TStopSignals stopSignals;
    form->WatchStopSignals(stopSignals);
    std::raise(SIGTERM);
    // The handler has written its byte: the notifier is ready at the next look.
    for (int i = 0; i < 100 && form->isVisible(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(StopRequested(), TStopCause::Terminate);
}
#endif

}  // namespace
