// Reading a palette file's marking and writing a marking into it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "iff/IffReader.h"
#include "marking/PaletteMark.h"
#include "operations/MarkRequest.h"
#include "operations/Report.h"

// One colour map after the first "PAL " FORM, as the scan met it.
struct TColourMap {
    TIffChunk Chunk;
    // Fewer than three data bytes, or cut off by the end of the file: no
    // marking can be read from it or written into it.
    bool TooShort = false;
    TMarkBytes Bytes{};  // its first three bytes, when not too short
};

// Every colour map from the file's first "PAL " FORM to its end.
struct TPaletteSurvey {
    std::vector<TColourMap> Maps;
    // When a scan that keeps them met damage after the maps found: the
    // error's message. Empty when the scan reached the file's end.
    std::string Damage;
    bool Found() const { return !Maps.empty(); }
};

// What a survey does with a file damaged after some colour maps (a header
// cut short or out of order, a FORM cut short): raise the error, as a save
// must, or keep the maps found before it with the error's message, since
// the renderer reads the first map all the same. Damage before the first
// map, and every other error, is raised either way.
enum class TOnDamage { Raise, KeepMapsFound };

// Called now and then while a long operation runs, so a front end can show
// that it is alive.
using TProgressTick = std::function<void()>;

// The first colour map alone: the scan stops there. ReadOnly lets a file
// nobody may write be looked at. (FirstMap.h tells what it holds.)
TPaletteSurvey SurveyFirstMap(const std::string& name, TIffAccess access = TIffAccess::ReadWrite);

// All colour maps, read only; a stop request raises EStopRequest_Interrupted.
TPaletteSurvey SurveyFile(const std::string& name, const TProgressTick& tick = {},
                          TIffAccess access = TIffAccess::ReadWrite, TOnDamage onDamage = TOnDamage::Raise);
// The same of a file already open, read through it alone; name names it in messages.
TPaletteSurvey SurveyFile(const std::string& name, TFile file, const TProgressTick& tick = {},
                          TOnDamage onDamage = TOnDamage::Raise);

// One colour map a save is about to write: where its three bytes lie in the
// file, what they hold and what they will hold.
struct TPlannedWrite {
    std::int64_t Offset = 0;
    TMarkBytes Before{}, After{};
};

// What a save is about to write into one file, told before its first write.
struct TWritePlan {
    const std::string& Name;
    TFileIdentity Identity;  // of the file the writes go into
    std::vector<TPlannedWrite> Writes;
};
using TBeforeWrite = std::function<void(const TWritePlan&)>;

struct TSaveOptions {
    bool DryRun = false;  // find and report what would be written, write nothing; opens read-only
    TProgressTick Tick;
    // A look at the name made just before (RegularFileLook), to stand for the open's own.
    std::optional<TFileIdentity> Looked;
    // When set, what is written comes from the first colour map as the scan
    // read it (a change of some flags keeps the others), in place of the
    // request; what it raises refuses the file with nothing written.
    std::function<TMarkRequest(const TColourMap& first)> RequestFromFirstMap = {};
    // Hears what is about to be written once the scan has found it, before
    // the first write (a journal keeps it, so that the run can be taken
    // back); what it raises fails the file with nothing written.
    TBeforeWrite BeforeWrite = {};
};

struct TSaveOutcome {
    TPaletteSurvey Before;  // the colour maps as they were
    TMarkBytes Bytes{};     // what was written, or would be
    std::size_t MapsWritten = 0;
    // Every colour map that can hold a marking held these bytes already, so
    // nothing was written, nor would be: the file, its time included, is as
    // it was. False when no map can hold one.
    bool Unchanged = false;
};

// Writes the requested marking into every colour map after the file's first
// "PAL " FORM. The whole file is scanned first; writing starts only when the
// scan ended without an error, and a failed write puts back the maps already
// written. So the file is marked in every map, or left as it was. A file
// whose maps all hold the marking already is not written at all; one that
// needs any map written has every map written, those that hold it too, so
// that each write checks what it writes over. Each step
// is reported once the file is done, in file order (an empty report hears
// nothing, and no line is composed). A stop request
// (StopRequest.h) raises EStopRequest_Interrupted during the scan, with
// nothing written, and is not looked at once writing has begun.
TSaveOutcome SaveFileMarks(const std::string& name, const TMarkRequest& request, const TReportStatus& report,
                           const TSaveOptions& options = {});
