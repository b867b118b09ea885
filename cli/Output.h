// Where the command line writes: the files' lines on standard output, the
// log and other notes on standard error, and a progress line on standard
// error that is drawn only when standard error is a terminal. Every write
// is checked: a report that could not be written is a failed run.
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

    // Standard output, one line. On a terminal it goes out at once; else the
    // first line goes out at once and the rest in blocks of whole lines,
    // flushed when full, before anything goes to standard error, and at
    // Finish. A write that fails shows at the end of the file whose line
    // went out, before another is started.
    void Line(std::string_view text);
    void Note(std::string_view text);  // standard error, one line
    // Text as it stands, lines and their ends included.
    void OutText(std::string_view text) { Write(out_, text); }
    void ErrText(std::string_view text) { Write(err_, text); }

    // Files done of all (when the total is known) and the rate.
    void StartProgress(std::optional<std::size_t> total);
    void Step();
    void EndProgress();
    bool ShowsProgress() const { return errIsTerminal_; }

    // True once a write or a flush of either stream failed; a run stops at
    // the end of the file under way.
    bool Failed() const { return failure_ != 0; }
    // The system's text for the first failure.
    std::string FailureText() const;
    // Erases the progress line and flushes both streams; false when
    // anything written since the start failed to go out.
    bool Finish();

private:
    void Write(std::FILE* stream, std::string_view text);
    void Flush(std::FILE* stream);
    void NoteFailure(int error);
    void DrawProgress();
    void EraseProgress();

    std::FILE* out_;
    std::FILE* err_;
    std::FILE* last_ = nullptr;
    bool outIsTerminal_;
    bool errIsTerminal_;
    int failure_ = 0;        // the errno of the first write that failed
    std::string outBlock_;   // standard output's lines not yet written, when not a terminal
    bool outTried_ = false;  // the first line has gone out

    bool running_ = false;
    bool visible_ = false;
    std::optional<std::size_t> total_;
    std::size_t done_ = 0;
    std::size_t drawnWidth_ = 0;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};

// Thrown at a file's end to stop a run whose report could not be written.
// Not a std::exception, so that a batch or a walk does not take it for that
// file's failure.
struct TReportLost {};
