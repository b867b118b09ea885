// RunBatch's records spread over worker threads (BatchFile.h tells when).
#pragma once

#include "operations/BatchFile.h"

// Counts a saved file in the summary as the batch tells it.
void CountSaved(TBatchSummary& summary, const TSaveOutcome& outcome);

// Marks the batch stopped after `reached` records (the records the parser
// has not given counted without saving anything; an unreadable record ends
// them, as it would have ended the batch) and reports it.
void EndStoppedBatch(TBatchSummary& summary, TBatchParser& parser, std::size_t reached, const TBatchHooks& hooks);

// The record's name without the blank that separates it.
std::string_view RecordName(const TBatchRecord& record);

TBatchSummary RunBatchOnWorkers(TBatchParser& parser, const std::string& baseDir, TFlagAction action,
                                const TBatchHooks& hooks, const TBatchOptions& options);
