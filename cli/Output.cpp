#include "cli/Output.h"

#include <cerrno>
#include <cstring>

#include "cli/Platform.h"

namespace {

// Standard output not on a terminal goes out in blocks of whole lines.
constexpr std::size_t OutBlock = 64 * 1024;
constexpr auto RedrawInterval = std::chrono::milliseconds(100);
// A rate over a shorter time says nothing.
constexpr auto RateAfter = std::chrono::milliseconds(200);

}  // namespace

TOutput::TOutput(std::FILE* out, std::FILE* err)
    : out_(out), err_(err), outIsTerminal_(IsTerminal(out)), errIsTerminal_(IsTerminal(err)) {
    // Standard error is unbuffered by default: a verbose batch would make a
    // system call per log line. Switching streams flushes instead (Write).
    std::setvbuf(err_, nullptr, _IOFBF, 64 * 1024);
}

TOutput::~TOutput() { Finish(); }

bool TOutput::Finish() {
    if (visible_) EraseProgress();
    Flush(out_);
    Flush(err_);
    return !Failed();
}

std::string TOutput::FailureText() const { return std::strerror(failure_); }

void TOutput::NoteFailure(int error) {
    // Not every C library sets errno for a stream's failure.
    if (failure_ == 0) failure_ = error != 0 ? error : EIO;
}

void TOutput::Flush(std::FILE* stream) {
    if (stream == out_ && !outBlock_.empty()) {
        errno = 0;
        if (std::fwrite(outBlock_.data(), 1, outBlock_.size(), out_) != outBlock_.size()) NoteFailure(errno);
        outBlock_.clear();
    }
    errno = 0;
    if (std::fflush(stream) != 0) NoteFailure(errno);
}

// The stream left is flushed first, so that lines of the two streams keep
// their order where both reach the same place.
void TOutput::Write(std::FILE* stream, std::string_view text) {
    if (last_ && last_ != stream) Flush(last_);
    last_ = stream;
    if (stream == out_ ? outIsTerminal_ : errIsTerminal_) {
        if (const int error = WriteToTerminal(stream, text)) NoteFailure(error);
        return;
    }
    if (stream == out_) {
        outBlock_.append(text);
        return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) NoteFailure(errno);
}

void TOutput::Line(std::string_view text) {
    // The progress line is kept below whatever reaches its terminal.
    const bool sharesTerminal = visible_ && outIsTerminal_;
    if (sharesTerminal) EraseProgress();
    Write(out_, text);
    Write(out_, "\n");
    // The first line goes out at once, so that a stream that takes nothing
    // (a full disk) stops the run at the end of the first file; the rest in
    // blocks that end at a line's end.
    if (!outTried_ || outBlock_.size() >= OutBlock) {
        Flush(out_);
        outTried_ = true;
    }
    if (sharesTerminal) DrawProgress();
}

void TOutput::Note(std::string_view text) {
    const bool wasVisible = visible_;
    if (wasVisible) EraseProgress();
    Write(err_, text);
    Write(err_, "\n");
    if (wasVisible) DrawProgress();
}

void TOutput::StartProgress(std::optional<std::size_t> total) {
    running_ = errIsTerminal_;
    total_ = total;
    done_ = 0;
    start_ = std::chrono::steady_clock::now();
}

void TOutput::Step() {
    if (!running_) return;
    ++done_;
    if (done_ == 1 || std::chrono::steady_clock::now() - lastDraw_ >= RedrawInterval) DrawProgress();
}

void TOutput::EndProgress() {
    if (visible_) EraseProgress();
    running_ = false;
}

void TOutput::DrawProgress() {
    lastDraw_ = std::chrono::steady_clock::now();
    // Appended piece by piece: "literal" + string trips a false -Wrestrict in g++ 12.
    std::string text(1, '\r');
    text += std::to_string(done_);
    if (total_) text.append("/").append(std::to_string(*total_));
    text += " files";
    const auto elapsed = lastDraw_ - start_;
    if (elapsed >= RateAfter) {
        const double seconds = std::chrono::duration<double>(elapsed).count();
        text.append(", ").append(std::to_string(static_cast<long long>(static_cast<double>(done_) / seconds)));
        text += " files/s";
    }
    const std::size_t width = text.size() - 1;
    if (width < drawnWidth_) text.append(drawnWidth_ - width, ' ');
    drawnWidth_ = width;
    Write(err_, text);
    Flush(err_);
    visible_ = true;
}

void TOutput::EraseProgress() {
    std::string blank(drawnWidth_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    Write(err_, blank);
    Flush(err_);
    drawnWidth_ = 0;
    visible_ = false;
}
