// Where the command line writes: the files' lines on standard output, the
// log and other notes on standard error, and a progress line on standard
// error that is drawn only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

class TOutput {
public:
    // Whether each stream is a terminal is asked once, here.
    TOutput(std::FILE* out, std::FILE* err);
    ~TOutput();
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    void Line(std::string_view text);  // standard output, one line
    void Note(std::string_view text);  // standard error, one line
    // Text as it stands, lines and their ends included.
    void OutText(std::string_view text) { Write(out_, text); }
    void ErrText(std::string_view text) { Write(err_, text); }

    // Files done of all (when the total is known) and the rate.
    void StartProgress(std::optional<std::size_t> total);
    void Step();
    void EndProgress();
    bool ShowsProgress() const { return errIsTerminal_; }

private:
    void Write(std::FILE* stream, std::string_view text);
    void DrawProgress();
    void EraseProgress();

    std::FILE* out_;
    std::FILE* err_;
    std::FILE* last_ = nullptr;
    bool outIsTerminal_;
    bool errIsTerminal_;

    bool running_ = false;
    bool visible_ = false;
    std::optional<std::size_t> total_;
    std::size_t done_ = 0;
    std::size_t drawnWidth_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};
