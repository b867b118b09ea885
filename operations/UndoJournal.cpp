#include "operations/UndoJournal.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "iff/FileLayer.h"

namespace {

// How often AddFile tries the lock before it waits: some tens of microseconds.
constexpr int LockTries = 2000;

void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

#ifdef _WIN32
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::uint8_t byte) {
    out += HexDigits[byte >> 4];
    out += HexDigits[byte & 15];
}

void AppendHex(std::string& out, const TMarkBytes& bytes) {
    for (const std::uint8_t b : bytes) AppendHex(out, b);
}

// 20261224T233000.123456Z: names sort as the runs started.
std::string StampOf(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(now.time_since_epoch());
    const sys_days day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{floor<microseconds>(now) - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02d.%06dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(micros.count() % 1000000));
    return text;
}

// A journal's name: a stamp, an optional count after a dash, ".jsonl".
bool IsJournalName(const std::string& name) {
    return name.size() >= 29 && name.ends_with(".jsonl") && name[8] == 'T' && name[22] == 'Z' &&
           std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// Leaves room for one more journal among the newest KeptJournals.
void RemoveOldJournals(const std::string& folder) {
    std::vector<std::filesystem::path> journals;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder))) {
        const std::u8string name = entry.path().filename().u8string();
        if (IsJournalName(std::string(name.begin(), name.end()))) journals.push_back(entry.path());
    }
    if (journals.size() < TUndoJournal::KeptJournals) return;
    std::sort(journals.begin(), journals.end());
    const std::size_t remove = journals.size() - (TUndoJournal::KeptJournals - 1);
    for (std::size_t i = 0; i < remove; ++i) {
        std::error_code ignored;  // another run may have removed it first
        std::filesystem::remove(journals[i], ignored);
    }
}

std::string LineOf(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict) + '\n';
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF), the text a JSON string can hold as it is.
bool IsUtf8(const std::string& text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at < end) {
        const unsigned char lead = *at++;
        if (lead < 0x80) continue;
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - at < follow || *at < low || *at > high) return false;
        for (++at, --follow; follow > 0; --follow, ++at)
            if (*at < 0x80 || *at > 0xBF) return false;
    }
    return true;
}

// A JSON string of UTF-8 text, escaped as nlohmann-json's dump escapes it.
void AppendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += "0123456789abcdef"[static_cast<unsigned char>(c) >> 4];
                out += "0123456789abcdef"[c & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

template <typename TNumber>
void AppendNumber(std::string& out, TNumber number) {
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, number).ptr;
    out.append(text, end);
}

}  // namespace

std::vector<std::string> JournalsIn(const std::string& folder) {
    std::vector<std::string> journals;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(PathOf(folder), error); !error && it != decltype(it)();
         it.increment(error)) {
        const std::u8string name = it->path().filename().u8string();
        const std::string text(name.begin(), name.end());
        if (IsJournalName(text)) journals.push_back(folder + Separator + text);
    }
    std::sort(journals.begin(), journals.end());
    return journals;
}

TUndoJournal::TUndoJournal(const std::string& folder, const std::string& command, TClock clock)
    : clock_(clock ? std::move(clock) : TClock(&std::chrono::steady_clock::now)) {
    MakePrivateFolder(folder);
    RemoveOldJournals(folder);
    const auto started = std::chrono::system_clock::now();
    const std::string stamp = StampOf(started);
    for (int attempt = 1; !out_; ++attempt) {
        if (attempt > 1000) throw std::runtime_error("no free journal name in " + folder);
        std::string name = stamp;
        if (attempt > 1) name.append("-").append(std::to_string(attempt));
        name += ".jsonl";
        out_ = TJournalOutput::CreateNew(folder, name);
        if (out_) path_ = folder + Separator + name;
    }
    out_->Append(LineOf({{"journal", 1}, {"command", command}, {"started", stamp}}));
    lastSync_ = clock_();
}

TUndoJournal::~TUndoJournal() = default;

void TUndoJournal::AddFile(const TWritePlan& plan) {
    // Built by hand into one buffer kept from file to file: through a JSON
    // object the line cost more than the write that puts it out. The same
    // text as nlohmann-json's dump of {"file","device","inode","maps"}.
    // Each thread keeps its own, so that only the write waits for the lock.
    thread_local std::string line;
    line.clear();
    line += "{\"device\":";
    AppendNumber(line, plan.Identity.Device);
    if (IsUtf8(plan.Name)) {
        line += ",\"file\":";
        AppendJsonString(line, plan.Name);
    } else {
        line += ",\"file_hex\":\"";
        for (const char c : plan.Name) AppendHex(line, static_cast<std::uint8_t>(c));
        line += '"';
    }
    line += ",\"inode\":";
    AppendNumber(line, plan.Identity.Inode);
    line += ",\"maps\":[";
    for (std::size_t i = 0; i < plan.Writes.size(); ++i) {
        const TPlannedWrite& write = plan.Writes[i];
        line += i == 0 ? "[" : ",[";
        AppendNumber(line, write.Offset);
        line += ",\"";
        AppendHex(line, write.Before);
        line += "\",\"";
        AppendHex(line, write.After);
        line += "\"]";
    }
    line += "]}\n";
    // The write under the lock is short: a worker that finds it taken tries
    // again for a while before it sleeps, since a sleep and a wake cost more
    // than the write and would make the workers queue for the lock.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    for (int tries = 0; !lock.owns_lock() && tries < LockTries; ++tries) {
        CpuPause();
        lock.try_lock();
    }
    if (!lock.owns_lock()) lock.lock();
    out_->Append(line);
    ++files_;
    maps_ += plan.Writes.size();
    // Time is looked at here, between files, so that a long run syncs now and then with no thread of its own.
    const auto now = clock_();
    if (now - lastSync_ >= SyncInterval) {
        out_->Sync();
        lastSync_ = now;
    }
}

void TUndoJournal::Finish() {
    const std::lock_guard<std::mutex> lock(mutex_);
    out_->Append(LineOf({{"end", true}, {"files", files_}, {"maps", maps_}}));
    out_->Sync();
    out_->Close();
}
