#include "operations/UndoJournal.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "iff/FileLayer.h"

namespace {

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

#ifdef _WIN32
constexpr char Separator = '\\';
#else
constexpr char Separator = '/';
#endif

std::string Hex(const TMarkBytes& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += Digits[b >> 4];
        text += Digits[b & 15];
    }
    return text;
}

std::string HexOfText(const std::string& text) {
    std::string hex;
    for (const char c : text) hex += Hex({static_cast<std::uint8_t>(c), 0, 0}).substr(0, 2);
    return hex;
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

bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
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
    nlohmann::json line;
    if (IsUtf8(plan.Name))
        line["file"] = plan.Name;
    else
        line["file_hex"] = HexOfText(plan.Name);
    line["device"] = plan.Identity.Device;
    line["inode"] = plan.Identity.Inode;
    nlohmann::json maps = nlohmann::json::array();
    for (const TPlannedWrite& write : plan.Writes) maps.push_back({write.Offset, Hex(write.Before), Hex(write.After)});
    line["maps"] = std::move(maps);
    out_->Append(LineOf(line));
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
    out_->Append(LineOf({{"end", true}, {"files", files_}, {"maps", maps_}}));
    out_->Sync();
    out_->Close();
}
