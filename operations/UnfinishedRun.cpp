#include "operations/UnfinishedRun.h"

#include <exception>
#include <vector>

#include "operations/UndoJournal.h"
#include "operations/UndoRun.h"

std::optional<TUnfinishedRun> NewestUnfinishedRun() {
    try {
        std::vector<std::string> journals = JournalsIn(UndoJournalFolder());
        // A run still going in another process has not failed to finish.
        while (!journals.empty() && JournalIsBeingWritten(journals.back())) journals.pop_back();
        // The common case, a run that ended, without reading its whole journal.
        if (journals.empty() || JournalEndsWithItsEnd(journals.back())) return std::nullopt;
        const TJournalContents newest = ReadJournalFile(journals.back());
        if (newest.Ended || newest.Files.empty()) return std::nullopt;
        return TUnfinishedRun{journals.back(), newest.Command, newest.Started};
    } catch (const std::exception&) {
        // No folder, or a journal that cannot be read: nothing to tell here.
        return std::nullopt;
    }
}
