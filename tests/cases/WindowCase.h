// One table of window cases, written against a driver, so that every front
// end runs the same ones: Open, Save and the batch.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "operations/Action.h"
#include "tests/cases/WindowDriver.h"
#include "tests/support/TempDir.h"

// What a failing operation must leave as it was.
struct TShownWindow {
    TFlagAction Action;
    bool TexturePanelShown;
    bool EffectPanelShown;
    std::vector<bool> Flags;  // Flag1..Flag4, Flag2D_1..Flag2D_4
    std::string FlagValue;
    std::string FlagEffectValue;
    std::string FileName;
    bool SaveEnabled;
    std::string Status;
    std::uint32_t StatusColour;
    int LogItems;
    bool operator==(const TShownWindow&) const = default;
};

inline constexpr std::uint32_t Yellow = 0xFFFF00;
inline constexpr std::uint32_t SkyBlue = 0xA6CAF0;

// A case's window and its folder, with the steps cases share.
class TWindowCaseRun {
public:
    explicit TWindowCaseRun(TWindowDriver& driver) : d(driver) {}

    void Click(const std::string& control) { d.Click(control); }
    // Picks the name in the file dialog and clicks the button that shows it.
    void Choose(const std::string& path, const std::string& button);
    void Open(const std::string& path) { Choose(path, "ButtonOpen"); }
    std::string Status() const { return d.Text("EditKestraneHacked"); }
    std::vector<std::string> Log() const { return d.Log(); }
    // The log's lines from the one numbered `from` on.
    std::vector<std::string> LogFrom(std::size_t from) const;
    TShownWindow State() const;
    // What a failed operation leaves: the window as it was, but for the
    // error on the status line, on the button-face colour, and in the log.
    TShownWindow WithError(TShownWindow state, const std::string& error) const;

    TWindowDriver& d;
    TempDir dir;
};

struct TWindowCase {
    std::string Name;
    std::function<void(TWindowCaseRun&)> Run;
};

// Every case; a front end runs each in a fresh window, and fails one that
// leaves a box it did not take.
std::vector<TWindowCase> WindowCases();

// The cases of each operation.
std::vector<TWindowCase> OpenCases();
std::vector<TWindowCase> SaveCases();
std::vector<TWindowCase> BatchWindowCases();
std::vector<TWindowCase> PanelCases();
std::vector<TWindowCase> StatusCases();
std::vector<TWindowCase> LayoutCases();

void PrintTo(const TShownWindow& state, std::ostream* os);
inline void PrintTo(const TWindowCase& c, std::ostream* os) { *os << c.Name; }
