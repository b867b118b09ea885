/*
 * Turns the outcome of one save into a TSavedFile, and that into a text line or a JSON object.
 * SavedFile settles the counts and both views once, so that the two forms agree.
 */
#include "cli/SavedFile.h"

#include <algorithm>

#include "cli/NameText.h"
#include "operations/Messages.h"

namespace {

std::string Maps(std::size_t n) { return std::to_string(n) + (n == 1 ? " colour map" : " colour maps"); }

void AddDryRun(nlohmann::ordered_json& object, bool dryRun) {
    if (dryRun) object["dry_run"] = true;
}

}  // namespace

TSavedFile SavedFile(const std::string& file, const TSaveOutcome& outcome, bool dryRun) {
    TSavedFile saved;
    saved.DryRun = dryRun;
    saved.Before = ViewOfSurvey(file, outcome.Before);
    const auto& maps = outcome.Before.Maps;
    saved.TooShort = static_cast<std::size_t>(
        std::count_if(maps.begin(), maps.end(), [](const TColourMap& m) { return m.TooShort; }));
    saved.Unchanged = outcome.Unchanged;
    // An unchanged file counts 0 maps. A dry run counts those long enough to mark, so 3 maps with
    // 1 too short give 2, and a real save takes the count it reports.
    saved.Written = saved.Unchanged ? 0 : dryRun ? maps.size() - saved.TooShort : outcome.MapsWritten;
    saved.After = saved.Written > 0 ? ViewWith(saved.Before, outcome.Bytes) : saved.Before;
    return saved;
}

std::string SavedLine(const TSavedFile& saved) {
    const std::string file = QuotedName(saved.Before.File);
    // Tested first, since with no maps at all the next test would compare 0 with 0 and blame their
    // length.
    if (saved.Before.First.Kind == TFirstMapKind::NoPalette) return file + ": no palette, nothing written";
    // Comes before Unchanged, so that maps that are all too short are told as such.
    if (saved.Written == 0 && saved.TooShort == saved.Before.First.Maps) return Messages::MapTooShort(file);
    if (saved.Unchanged)
        return file + ": " + Describe(saved.Before) + (saved.DryRun ? " (dry run: unchanged)" : " (unchanged)");
    std::string line = file + ": " + Describe(saved.Before) + " -> " + Describe(saved.After) + " (";
    line += saved.DryRun ? "dry run: " + Maps(saved.Written) + " to write" : Maps(saved.Written) + " written";
    if (saved.TooShort > 0) line += ", " + std::to_string(saved.TooShort) + " too short, left alone";
    return line + ")";
}

nlohmann::ordered_json SavedJson(const TSavedFile& saved) {
    nlohmann::ordered_json object = ToJson(saved.DryRun ? saved.Before : saved.After);
    object["before"] = ToJson(saved.Before);
    object["after"] = ToJson(saved.After);
    object["written"] = saved.Written;
    if (saved.Unchanged) object["unchanged"] = true;
    AddDryRun(object, saved.DryRun);
    return object;
}

nlohmann::ordered_json FailedJson(const std::string& file, const std::string& error, bool dryRun) {
    nlohmann::ordered_json object = ToJson(ViewOfError(file, error));
    // The keys stay, as null, so that a reader finds them in a failure as well.
    object["before"] = nullptr;
    object["after"] = nullptr;
    object["written"] = 0;
    AddDryRun(object, dryRun);
    return object;
}
