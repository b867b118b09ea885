// The status line and the log: every message, and the error a failed
// handler ends with.
#include <gtest/gtest.h>

#include "tests/cases/WindowCase.h"
#include "tests/support/IffBuilder.h"

namespace {

void ReportStatusSetsTheLineAndAppendsEveryMessage(TWindowCaseRun& w) {
    w.d.ReportStatus("Found palette chunk.", TStatusColour::SkyBlue);
    w.d.ReportStatus("Found palette chunk.", std::nullopt);
    EXPECT_EQ(w.Status(), "Found palette chunk.");
    // A message without a colour keeps the one before.
    EXPECT_EQ(w.d.StatusColour(), SkyBlue);
    w.d.ReportStatus("Hi-res flag set !", TStatusColour::Yellow);
    EXPECT_EQ(w.d.StatusColour(), Yellow);
    EXPECT_EQ(w.Log(), std::vector<std::string>({"Found palette chunk.", "Found palette chunk.", "Hi-res flag set !"}));
}

// After the error box, the error goes on the status line, on the
// button-face colour, and into the log after the lines that led to it.
void AnErrorEndsUpOnTheStatusLineAndInTheLogAfterItsBox(TWindowCaseRun& w) {
    // The second colour map's header is cut short, so a save stops in its scan.
    const std::string damaged = IffBuilder()
                                    .Form("PAL ", [](IffBuilder& form) { form.Chunk("CMAP", ColourMap(1, 2, 3)); })
                                    .Raw("CMAP")
                                    .Raw(std::string(2, '\0'))
                                    .Bytes();
    const std::string bad = w.dir.Write("bad.pal", damaged);
    const std::string good = w.dir.Write("good.pal", PaletteFile(1, 2, 3));
    const std::string batch = w.dir.Write("batch.txt", "1 0 good.pal\n2 0 bad.pal\n4 0 good.pal\n");
    const struct {
        const char* Name;
        std::string Picked;
        const char* Button;
        std::vector<std::string> LinesBefore;  // the operation's last lines before the error
    } cases[] = {
        {"Open", w.dir.PathOf("missing.pal"), "ButtonOpen", {}},
        {"Save", bad, "ButtonSave", {"Enter save function."}},
        // The file Save opened is shown again once the batch has stopped.
        {"Batch", batch, "ButtonLoadBatch", {" bad.pal  Flags:2  Value:0", "Enter save function.", "Not Hacked yet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool saving = std::string(c.Button) == "ButtonSave";
        if (saving) w.Open(c.Picked);
        w.d.ReportStatus("before", TStatusColour::SkyBlue);
        const std::size_t logBefore = w.Log().size();
        if (saving)
            w.Click(c.Button);
        else
            w.Choose(c.Picked, c.Button);

        const std::vector<TShownBox> shown = w.d.TakeBoxes();
        ASSERT_EQ(shown.size(), 1u);
        std::vector<std::string> expected = c.LinesBefore;
        expected.push_back(shown[0].Text);
        const std::vector<std::string> added = w.LogFrom(logBefore);
        ASSERT_GE(added.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(added.end() - static_cast<std::ptrdiff_t>(expected.size()), added.end()),
                  expected);
        EXPECT_EQ(w.Status(), shown[0].Text);
        EXPECT_EQ(w.d.StatusColour(), w.d.ButtonFaceColour());
    }
    EXPECT_EQ(ReadWholeFile(bad), damaged);
    EXPECT_EQ(MarkBytesOf(good), std::string("\x5F\x10\x00", 3)) << "the record before the failing one stays done";
}

}  // namespace

std::vector<TWindowCase> StatusCases() {
    return {
        {"ReportStatusSetsTheLineAndAppendsEveryMessage", ReportStatusSetsTheLineAndAppendsEveryMessage},
        {"AnErrorEndsUpOnTheStatusLineAndInTheLogAfterItsBox", AnErrorEndsUpOnTheStatusLineAndInTheLogAfterItsBox},
    };
}
