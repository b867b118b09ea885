/*
 * Checks how the survey of a file is reduced to a statement about its first colour map: no
 * palette, too short, a marking, or an error. FirstMapOf builds that summary from a survey and
 * FirstMapOfError from a message alone, while FirstMapWith works out what a summary becomes once
 * new marking bytes are saved. Damage is carried beside the kind, so a file can show a valid first
 * marking and still count as failed.
 */
#include "operations/FirstMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum TMarkKind;

// The second member tells whether the map is too short to hold a marking; the bytes count only
// when it is false.
TColourMap Map(const TMarkBytes& bytes) { return {TIffChunk{}, false, bytes}; }
TColourMap ShortMap() { return {TIffChunk{}, true, {}}; }

struct SurveyCase {
    const char* what;
    TPaletteSurvey survey;
    TFirstMapKind kind;
    TPaletteMark mark;
    bool failed;
};

TEST(FirstMapOf, TellsWhatTheFirstMapHoldsAndWhetherTheFileReadToItsEnd) {
    // Only the first map decides: a short one is reported as TooShort even when a marked one
    // follows.
    const SurveyCase cases[] = {
        {"no palette", {}, TFirstMapKind::NoPalette, {}, false},
        {"first too short, later one marked",
         {{ShortMap(), Map({0x5F, 0x10, 0x2A})}, ""},
         TFirstMapKind::TooShort,
         {},
         false},
        {"texture", {{Map({0x5F, 0x30, 0x2A})}, ""}, TFirstMapKind::Marking, {mkTexture, 0b0011, 42}, false},
        {"not marked", {{Map({0x01, 0x02, 0x03})}, ""}, TFirstMapKind::Marking, {}, false},
        {"effect, damaged after it",
         {{Map({0x2D, 0x80, 0x05}), Map({0, 0, 0})}, "cut short"},
         TFirstMapKind::Marking,
         {mkEffect, 0b1000, 5},
         true},
        {"too short, damaged after it", {{ShortMap()}, "cut short"}, TFirstMapKind::TooShort, {}, true},
    };
    for (const SurveyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TFirstMap first = FirstMapOf(c.survey);
        EXPECT_EQ(first.Kind, c.kind);
        EXPECT_EQ(first.Mark, c.mark);
        EXPECT_EQ(first.Maps, c.survey.Maps.size());
        EXPECT_EQ(first.Damage, c.survey.Damage);
        EXPECT_EQ(first.Failed(), c.failed);
        // Without this condition, front() would be called on the empty list of the "no palette"
        // case.
        if (c.kind == TFirstMapKind::Marking) {
            EXPECT_EQ(first.Bytes, c.survey.Maps.front().Bytes);
        }
    }
}

TEST(FirstMapOfError, FailsWithTheErrorAndNoMaps) {
    const TFirstMap first = FirstMapOfError("EInOutError: no such file");
    EXPECT_EQ(first.Kind, TFirstMapKind::Error);
    EXPECT_EQ(first.Error, "EInOutError: no such file");
    EXPECT_EQ(first.Maps, 0u);
    EXPECT_TRUE(first.Failed());
}

// A save writes every map long enough: the first map shows the new
// marking only when it could take it.
TEST(FirstMapWith, OnlyAMapOfThreeBytesTakesTheMarking) {
    const TMarkBytes hiRes = HiResPattern;
    const TFirstMap marked = FirstMapWith(FirstMapOf({{Map({0x5F, 0x10, 0x00}), ShortMap()}, ""}), hiRes);
    EXPECT_EQ(marked.Kind, TFirstMapKind::Marking);
    EXPECT_EQ(marked.Bytes, hiRes);
    EXPECT_EQ(marked.Mark.Kind, mkHiRes);
    EXPECT_EQ(marked.Maps, 2u);

    // The long second map would be written by a save, but the summary speaks of the first one,
    // which stays unmarked.
    const TFirstMap tooShort = FirstMapWith(FirstMapOf({{ShortMap(), Map({0, 0, 0})}, ""}), hiRes);
    EXPECT_EQ(tooShort.Kind, TFirstMapKind::TooShort);
    EXPECT_EQ(tooShort.Mark, TPaletteMark{});

    EXPECT_EQ(FirstMapWith(FirstMapOf({}), hiRes).Kind, TFirstMapKind::NoPalette);
}

}  // namespace
