/*
 * Builds palette files in memory and pairs each with the exact answer `show` must give, as a JSON
 * object and as a text line. MakeFixtures fills the table once, with small helpers giving each
 * JSON object the same six keys; Fixtures keeps it for the whole run, and FixtureNamed and
 * TFixtureFolder read from it. TFixtureFolder writes the bytes to disk, so a command changes only
 * those copies and a test can compare them with the table's originals. A second table, NameCases,
 * pairs awkward file names with their quoted form, which ShownAfter extends by a folder prefix.
 */
#include "tests/cli/Fixtures.h"

#include <cstdio>
#include <stdexcept>

#include "tests/support/IffBuilder.h"

namespace {

using nlohmann::json;

// Flags and value are JSON so that null can stand for a kind that has none. A braced list such as
// {128} becomes an array even with one element. The error starts as null, which IsError takes as
// success.
json Marking(const char* kind, json flags, json value, const char* bytes, int maps = 1) {
    return {{"kind", kind}, {"flags", flags}, {"value", value}, {"bytes", bytes}, {"maps", maps}, {"error", nullptr}};
}

// For a file read without error but with no mark to tell of: `maps` is 0 when there is no palette
// and 1 when its map is too short.
json Unmarkable(const char* kind, int maps) {
    return {{"kind", kind},     {"flags", nullptr}, {"value", nullptr},
            {"bytes", nullptr}, {"maps", maps},     {"error", nullptr}};
}

// The first colour map as it stands, and the damage after it.
json DamagedAfter(json marking, const std::string& error) {
    // Only the error changes, so kind, flags, value and bytes of the first map must still be
    // reported beside it.
    marking["error"] = error;
    return marking;
}

// Nothing could be read, so even the number of maps is null, where Unmarkable still gives a count.
json Failure(const std::string& error) {
    return {{"kind", "error"},  {"flags", nullptr}, {"value", nullptr},
            {"bytes", nullptr}, {"maps", nullptr},  {"error", error}};
}

// Each entry lists name, bytes, map offsets, ReadOnly, Missing, JSON and text, in TFixture's
// member order. The offsets follow from the layout: FORM, its length and the type take 12 bytes,
// the CMAP header 8 more, so a first map's data starts at 20. The offsets stay empty where a save
// has nothing to mark or refuses the file.
std::vector<TFixture> MakeFixtures() {
    const std::string tooShort = "Colour map too short, left alone.";
    std::vector<TFixture> f;
    // 0x30 has 3 in its upper four bits, flags 1 and 2; the last byte, 0x2A, is 42.
    f.push_back({"texture.pal",
                 PaletteFile(0x5F, 0x30, 0x2A),
                 {20},
                 false,
                 false,
                 Marking("texture", {1, 2}, 42, "5F302A"),
                 "texture, flags 1 2, value 42"});
    // An effect's flags fill the whole second byte: 0xC0 is 128 + 64. They are listed from the
    // highest down, unlike a texture's.
    f.push_back({"effect.pal",
                 PaletteFile(0x2D, 0xC0, 0x05),
                 {20},
                 false,
                 false,
                 Marking("effect", {128, 64}, 5, "2DC005"),
                 "effect, flags 128 64, value 5"});
    // The second byte is not zero, yet flags and value must be null: only `bytes` tells of it.
    f.push_back({"hires.pal",
                 PaletteFile(0x0F, 0xA3, 0x00),
                 {20},
                 false,
                 false,
                 Marking("hires", nullptr, nullptr, "0FA300"),
                 "hi-res"});
    f.push_back({"plain.pal",
                 PaletteFile(0x20, 0x40, 0x60),
                 {20},
                 false,
                 false,
                 Marking("none", nullptr, nullptr, "204060"),
                 "not marked"});
    // The colour map after another chunk with its pad byte.
    f.push_back({"named.pal",
                 IffBuilder()
                     .Form("PAL ", [](IffBuilder& b) { b.Chunk("NAME", "abc").Chunk("CMAP", ColourMap(0x5F, 0, 7)); })
                     .Bytes(),
                 {32},
                 false,
                 false,
                 Marking("texture", json::array(), 7, "5F0007"),
                 "texture, no flags, value 7"});
    // The first file part takes 20 + 768 = 788 bytes, so the second map's data starts at 788 + 20
    // = 808. `show` tells of the first map's mark and counts both, while a save marks both.
    f.push_back({"two-maps.pal",
                 IffBuilder()
                     .Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(0x2D, 0x10, 0xFF)); })
                     .Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(0x5F, 0x80, 0x01)); })
                     .Bytes(),
                 {20, 808},
                 false,
                 false,
                 Marking("effect", {16}, 255, "2D10FF", 2),
                 "effect, flags 16, value 255"});
    // A colour map, but in an image's FORM: no palette.
    f.push_back({"image.iff",
                 IffBuilder().Form("ILBM", [](IffBuilder& b) { b.Chunk("CMAP", ColourMap(0x5F, 0x10, 0)); }).Bytes(),
                 {},
                 false,
                 false,
                 Unmarkable("no-palette", 0),
                 "no palette"});
    // The first byte is a texture's, but a mark needs three bytes, so the kind is still "none".
    f.push_back({"short-map.pal",
                 IffBuilder().Form("PAL ", [](IffBuilder& b) { b.Chunk("CMAP", "\x5F\x10"); }).Bytes(),
                 {},
                 false,
                 false,
                 Unmarkable("none", 1),
                 tooShort});
    // Cut short: the colour map ends with the file after two of its bytes.
    f.push_back({"cut-map.pal",
                 IffBuilder().Raw("FORM").Long(780).Raw("PAL CMAP").Long(768).Raw("\x5F\x10").Bytes(),
                 {},
                 false,
                 false,
                 Unmarkable("none", 1),
                 tooShort});
    // Cut short in the colour map's header: a damaged file.
    const std::string chunkError = "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset C";
    // The offset in the message is hexadecimal: C is 12, where the CMAP header starts.
    f.push_back({"cut-header.pal",
                 IffBuilder().Raw("FORM").Long(100).Raw("PAL CMAP").Raw("\x01").Bytes(),
                 {},
                 false,
                 false,
                 Failure(chunkError),
                 "error: " + chunkError});
    // Intact up to the end of the first colour map, damaged after it: the
    // renderer reads the first map, a save refuses the file.
    const std::string afterError = "EIffReader_ErrorInChunk: Error in Chunk \"CMAP\" at offset 314";
    // Hexadecimal 314 is 788, the first byte after the intact palette.
    f.push_back({"damaged-after.pal",
                 IffBuilder().Raw(PaletteFile(0x5F, 0x30, 0x2A)).Raw("CMAP").Raw("\x01").Bytes(),
                 {},
                 false,
                 false,
                 DamagedAfter(Marking("texture", {1, 2}, 42, "5F302A"), afterError),
                 "texture, flags 1 2, value 42; damaged after it: " + afterError});
    // Cut off in the header of a second FORM.
    f.push_back({"cut-after.pal",
                 IffBuilder().Raw(PaletteFile(0x0F, 0xA3, 0x00)).Raw("FORM").Raw(std::string(1, '\0')).Bytes(),
                 {},
                 false,
                 false,
                 DamagedAfter(Marking("hires", nullptr, nullptr, "0FA300"), "Read beyond end of file"),
                 "hi-res; damaged after it: Read beyond end of file"});
    f.push_back({"read-only.pal",
                 PaletteFile(0x2D, 0x80, 0x00),
                 {20},
                 true,
                 false,
                 Marking("effect", {128}, 0, "2D8000"),
                 "effect, flags 128, value 0"});
    // The empty bytes are never written; TFixtureFolder skips the entry, and the name leads
    // nowhere.
    f.push_back({"missing.pal", "", {}, false, true, Failure("File not found"), "error: File not found"});
    return f;
}

}  // namespace

const std::vector<TFixture>& Fixtures() {
    // Built at the first call and never changed, so references to its entries stay valid until the
    // program ends.
    static const std::vector<TFixture> fixtures = MakeFixtures();
    return fixtures;
}

const TFixture& FixtureNamed(const std::string& name) {
    for (const TFixture& f : Fixtures())
        if (f.Name == name) return f;
    // A mistyped name in a test ends here instead of yielding some other fixture.
    throw std::invalid_argument("no fixture " + name);
}

// The lock comes after the write, which it would otherwise block. Since locks_ is declared after
// dir_, the locks are undone before the folder's own destructor runs.
TFixtureFolder::TFixtureFolder() {
    for (const TFixture& f : Fixtures()) {
        if (f.Missing) continue;
        const std::string path = dir_.Write(f.Name, f.Bytes);
        if (f.ReadOnly) {
            locks_.push_back(std::make_unique<TReadOnlyFile>(path));
            // One failed lock keeps this false, whatever later ones report.
            readOnlyWorks_ = readOnlyWorks_ && locks_.back()->Ok();
        }
    }
}

const std::vector<TNameCase>& NameCases() {
    // The quoted form writes bytes outside printable text as three octal digits, so \x1B becomes
    // \033, unless C has a short escape such as \t. Valid UTF-8 letters stay as they are. The name
    // with a line break would otherwise look like two lines of the report.
    static const std::vector<TNameCase> cases = {
        {"plain-ascii.pal", "plain-ascii.pal"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.pal", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.pal"},  // "café 日本.pal"
        // U+0085, a C1 control character, is two bytes of UTF-8.
        {"next\xC2\x85line.pal", R"("next\302\205line.pal")"},
#ifndef _WIN32
        {"b\n5F: texture.pal", R"("b\n5F: texture.pal")", true, false},
        {"tab\there.pal", R"("tab\there.pal")"},
        {"red\x1B[31m.pal", R"("red\033[31m.pal")"},
        {"del\x7F.pal", R"("del\177.pal")"},
        {"say \"hi\".pal", R"("say \"hi\".pal")"},
        {"back\\slash.pal", R"("back\\slash.pal")"},
        {"caf\xE9.pal", R"("caf\351.pal")", false},
        // A UTF-16 surrogate's form is no UTF-8.
        {"half\xED\xA0\x80.pal", R"("half\355\240\200.pal")", false},
#endif
    };
    return cases;
}

std::string ShownAfter(const std::string& prefix, const TNameCase& c) {
    if (c.Shown == c.Name) return prefix + c.Name;
    // Inside the quotes a backslash is doubled, also where it separates folders.
    std::string quoted(1, '"');
    // With the prefix `d\` and the name shown as "tab\there.pal", the result is
    // "d\\tab\there.pal": one pair of quotes around the whole path.
    for (const char ch : prefix) quoted += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    // Drops the opening quote of Shown, already written before the prefix; its closing quote ends
    // the result.
    return quoted + c.Shown.substr(1);
}

std::string Hex(const std::string& bytes) {
    std::string text;
    // As a signed char, 0xC0 would be widened to FFFFFFC0 and cut to "FF" by the small buffer.
    for (const unsigned char c : bytes) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", c);
        text += two;
    }
    return text;
}
