#include "operations/UndoRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "iff/FileLayer.h"
#include "operations/StopRequest.h"
#include "operations/UndoJournal.h"

namespace {

std::optional<TMarkBytes> BytesOfHex(const std::string& hex) {
    if (hex.size() != 6) return std::nullopt;
    TMarkBytes bytes{};
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = hex[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        bytes[i / 2] = static_cast<std::uint8_t>(bytes[i / 2] * 16 + digit);
    }
    return bytes;
}

std::string TextOfHex(const std::string& hex) {
    std::string text;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const auto byte = BytesOfHex(hex.substr(i, 2) + "0000");
        if (!byte || hex.size() % 2) throw std::invalid_argument("file_hex is not hex");
        text += static_cast<char>((*byte)[0]);
    }
    return text;
}

TJournalEntry EntryOf(const nlohmann::json& line) {
    TJournalEntry entry;
    entry.Name =
        line.contains("file") ? line.at("file").get<std::string>() : TextOfHex(line.at("file_hex").get<std::string>());
    if (entry.Name.empty()) throw std::invalid_argument("an empty file name");
    entry.Device = line.at("device").get<std::uint64_t>();
    entry.Inode = line.at("inode").get<std::uint64_t>();
    for (const auto& map : line.at("maps")) {
        const std::int64_t offset = map.at(0).get<std::int64_t>();
        const auto before = BytesOfHex(map.at(1).get<std::string>());
        const auto after = BytesOfHex(map.at(2).get<std::string>());
        if (offset < 0 || !before || !after || map.size() != 3) throw std::invalid_argument("a colour map's entry");
        entry.Writes.push_back({offset, *before, *after});
    }
    return entry;
}

// What a map holds now, or nullopt where the file ends before its bytes.
std::optional<TMarkBytes> BytesAt(TFile& file, std::int64_t offset) {
    TMarkBytes bytes{};
    if (file.ReadCounted(offset, bytes.data(), bytes.size()) < bytes.size()) return std::nullopt;
    return bytes;
}

TUndoFileResult UndoFile(const TJournalEntry& entry, bool dryRun, const TBeforeWrite& beforeWrite) {
    const std::optional<TFileIdentity> look = RegularFileLook(entry.Name);
    if (!look) return {entry, TUndoStatus::Gone};
    // The open tells the file's identity (on Windows the look does not).
    TFile file = TFile::OpenExisting(entry.Name, dryRun ? TFile::TMode::ReadOnly : TFile::TMode::ReadWrite, &*look);
    const TFileIdentity identity = file.OpenedIdentity();
    if (identity.Device != entry.Device || identity.Inode != entry.Inode) return {entry, TUndoStatus::NotSameFile};

    // Every map must hold what the run wrote or what it found; only the first are written.
    TWritePlan plan{entry.Name, identity, {}};
    for (const TPlannedWrite& write : entry.Writes) {
        const std::optional<TMarkBytes> now = BytesAt(file, write.Offset);
        if (!now || (*now != write.After && *now != write.Before)) return {entry, TUndoStatus::ChangedSince};
        if (*now != write.Before) plan.Writes.push_back({write.Offset, write.After, write.Before});
    }
    if (plan.Writes.empty()) return {entry, TUndoStatus::AsBefore};
    if (dryRun) return {entry, TUndoStatus::PutBack, plan.Writes.size()};
    if (beforeWrite) beforeWrite(plan);

    std::size_t written = 0;
    const auto restore = [&] {
        for (std::size_t i = 0; i < written; ++i) try {
                if (BytesAt(file, plan.Writes[i].Offset) == plan.Writes[i].After)
                    file.Write(plan.Writes[i].Offset, plan.Writes[i].Before.data(), 3);
            } catch (...) {}
    };
    try {
        for (; written < plan.Writes.size(); ++written) {
            const TPlannedWrite& write = plan.Writes[written];
            // Read again right before the write: another program may have written it since.
            if (BytesAt(file, write.Offset) != write.Before) {
                restore();
                return {entry, TUndoStatus::ChangedSince};
            }
            file.Write(write.Offset, write.After.data(), write.After.size());
        }
    } catch (...) {
        restore();
        throw;
    }
    file.Close();
    return {entry, TUndoStatus::PutBack, written};
}

}  // namespace

const char* UndoStatusText(TUndoStatus status, bool dryRun) {
    switch (status) {
    case TUndoStatus::PutBack: return dryRun ? "to put back" : "put back";
    case TUndoStatus::AsBefore: return "as before already";
    case TUndoStatus::ChangedSince: return "changed since; left alone";
    case TUndoStatus::NotSameFile: return "not the same file any more; left alone";
    case TUndoStatus::Gone: return "gone; left alone";
    case TUndoStatus::Failed: break;
    }
    return "failed";
}

bool IsLeftAlone(TUndoStatus status) {
    return status == TUndoStatus::ChangedSince || status == TUndoStatus::NotSameFile || status == TUndoStatus::Gone;
}

namespace {

// The file's bytes, without the NUL bytes at its end: a journal is
// allocated ahead (UndoJournal.h), and a killed run's, or one still being
// written, ends in what no entry reached yet.
std::optional<std::string> TextOfJournal(const std::string& path) {
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

}  // namespace

TJournalContents ReadJournalFile(const std::string& path) {
    const std::optional<std::string> text = TextOfJournal(path);
    if (!text) throw EJournalDamaged(path + ": cannot be read");
    TJournalContents journal;
    std::size_t number = 0;
    for (std::size_t at = 0; at < text->size();) {
        const std::size_t lineBreak = text->find('\n', at);
        const bool last = lineBreak == std::string::npos;  // a line with no line break after it
        const std::size_t end = last ? text->size() : lineBreak;
        const std::string_view line(text->data() + at, end - at);
        at = last ? end : end + 1;
        ++number;
        const auto damaged = [&](const std::string& why) {
            return EJournalDamaged(path + ":" + std::to_string(number) + ": damaged journal: " + why);
        };
        // An entry's line break is stored after the rest of it, so a line
        // that ends holds no NUL byte, unless it is read while being stored:
        // in a journal still being written, where it is the run's last.
        if (!last && line.find('\0') != std::string_view::npos) {
            if (JournalIsBeingWritten(path)) break;
            throw damaged("NUL bytes inside a line");
        }
        if (journal.Ended) throw damaged("a line after the run's end");
        nlohmann::json value;
        try {
            value = nlohmann::json::parse(line.begin(), line.end());
        } catch (const nlohmann::json::exception&) {
            // Cut short, followed by nothing or by NUL bytes: a run killed
            // while storing it, before its file's first write. Nothing to undo.
            if (last && number > 1) break;
            throw damaged("not JSON");
        }
        try {
            if (number == 1) {
                if (value.at("journal").get<int>() != 1) throw damaged("not a journal this program writes");
                journal.Command = value.at("command").get<std::string>();
                journal.Started = value.at("started").get<std::string>();
            } else if (value.contains("end")) {
                journal.Ended = true;
            } else {
                journal.Files.push_back(EntryOf(value));
            }
        } catch (const EJournalDamaged&) {
            throw;
        } catch (const std::exception& e) {
            throw damaged(e.what());
        }
    }
    if (number == 0) throw EJournalDamaged(path + ": damaged journal: empty");
    return journal;
}

bool JournalEndsWithItsEnd(const std::string& path) {
    // An end line is short; a file's line may be long, and is no end then.
    constexpr std::streamoff Tail = 4096;
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, size - Tail);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    if (!in.seekg(from) || !in.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return false;
    // A journal killed after its end was stored, before it was cut, ends in NUL bytes.
    tail.erase(tail.find_last_not_of('\0') + 1);
    // The line between the last two line breaks; the first line names the run and is never its end.
    if (tail.size() < 2 || tail.back() != '\n') return false;
    const std::size_t start = tail.rfind('\n', tail.size() - 2);
    if (start == std::string::npos) return false;
    const nlohmann::json last =
        nlohmann::json::parse(tail.begin() + static_cast<std::ptrdiff_t>(start) + 1, tail.end(), nullptr, false);
    return last.is_object() && last.contains("end");
}

void UndoJournalRun(const TJournalContents& journal, bool dryRun, const TBeforeWrite& beforeWrite,
                    const std::function<void(const TUndoFileResult&)>& fileDone) {
    for (auto entry = journal.Files.rbegin(); entry != journal.Files.rend(); ++entry) {
        if (StopIsRequested()) return;  // between two files, as a batch stops
        try {
            fileDone(UndoFile(*entry, dryRun, beforeWrite));
        } catch (const std::exception& e) {
            fileDone({*entry, TUndoStatus::Failed, 0, e.what()});
        }
    }
}
