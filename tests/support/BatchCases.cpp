/*
 * Holds a table of batch runs and the small helpers that spell its rows. BatchCases builds the
 * table through MakeCases on its first call and hands out the same one afterwards. The rows take
 * their palettes from PaletteFile and their longer logs from Lines and Saved. The folder stays in
 * them as the marker {base}, since it is not known when the table is made; WithBase puts it in
 * later.
 */
#include "tests/support/BatchCases.h"

#include "tests/support/IffBuilder.h"

namespace {

// The three bytes of a marking.
std::string M(unsigned char m, unsigned char h, unsigned char l) { return {char(m), char(h), char(l)}; }

// Starts with 0x10, which is none of the lead bytes 0x5F, 0x2D and 0x0F that the rows expect after
// a save, so an untouched file cannot pass for a marked one.
std::string Unmarked() { return PaletteFile(0x10, 0x20, 0x30); }

// Only the last line varies: the texture rows expect the file's path in it, the effect and
// high-resolution rows just "File Saved."
std::vector<std::string> Saved(const std::string& savedLine) {
    return {"Enter save function.", "Found palette chunk.", savedLine};
}

std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

#ifdef _WIN32
// A constant rather than an #ifdef inside the table, so that a row can pick its expected text with
// ?: and both texts compile everywhere.
constexpr bool Windows = true;
#else
constexpr bool Windows = false;
#endif

// Rows fill TBatchCase by position, so its fields' order matters here. In a texture row the flags
// go into the second byte's upper half: "3 42 a" gives 3 * 16 = 0x30, then 42 = 0x2A. Effect rows
// expect them unshifted: 144 is 0x90.
std::vector<TBatchCase> MakeCases() {
    using A = TFlagAction;
    const std::string none;
    // One blank ends the value, so "1 0  a" names " a" and the file "a" must stay as it was. A
    // line break can end the flags too: "7\n3 4 b" reads as flags 7, value 3, name "4 b".
    return {
        {"TextureRecord",
         A::faTextureFlags,
         "1 0 a\n",
         {{"a", Unmarked(), M(0x5F, 0x10, 0x00)}},
         Lines({{" a  Flags:1  Value:0"}, Saved("{base}a: File Saved.")}),
         none},
        {"SameRecordUnderEffectHasNoEffectFlag",
         A::faEffectFlags,
         "1 0 a\n",
         {{"a", Unmarked(), M(0x2D, 0x00, 0x00)}},
         Lines({{" a  Flags:1  Value:0"}, Saved("File Saved.")}),
         none},
        {"EffectBits",
         A::faEffectFlags,
         "144 7 a\n",
         {{"a", Unmarked(), M(0x2D, 0x90, 0x07)}},
         Lines({{" a  Flags:144  Value:7"}, Saved("File Saved.")}),
         none},
        {"HiResWhateverTheRecord",
         A::faHiRes,
         "255 5000 a\n",
         {{"a", Unmarked(), M(0x0F, 0xA3, 0x00)}},
         Lines({{" a  Flags:255  Value:5000"}, Saved("File Saved.")}),
         none},
        {"MissingNameIsReportedAndTheBatchGoesOn",
         A::faTextureFlags,
         "1 0 nowhere\n2 0 a\n",
         {{"a", Unmarked(), M(0x5F, 0x20, 0x00)}},
         Lines({{" nowhere  Flags:1  Value:0", "{base}nowhere: not found.", " a  Flags:2  Value:0"},
                Saved("{base}a: File Saved.")}),
         none},
        {"TwoBlanksLeaveOneInTheName",
         A::faTextureFlags,
         "1 0  a\n",
         {{" a", Unmarked(), M(0x5F, 0x10, 0x00)}, {"a", Unmarked(), ""}},
         Lines({{"  a  Flags:1  Value:0"}, Saved("{base} a: File Saved.")}),
         none},
        {"AbsoluteNameTakenAsItStands",
         A::faTextureFlags,
         "4 1 {base}sub/a\n",
         {{"sub/a", Unmarked(), M(0x5F, 0x40, 0x01)}},
         Lines({{" {base}sub/a  Flags:4  Value:1"}, Saved("{base}sub/a: File Saved.")}),
         none},
        // The name as given is the file on Windows; elsewhere it is found with slashes.
        {"BackslashesSeparateFolders",
         A::faTextureFlags,
         "8 2 sub\\a\n",
         {{"sub/a", Unmarked(), M(0x5F, 0x80, 0x02)}},
         Lines({{" sub\\a  Flags:8  Value:2"},
                Saved(Windows ? "{base}sub\\a: File Saved." : "{base}sub/a: File Saved.")}),
         none},
        {"HexFlags",
         A::faEffectFlags,
         "$10 3 a\n",
         {{"a", Unmarked(), M(0x2D, 0x10, 0x03)}},
         Lines({{" a  Flags:16  Value:3"}, Saved("File Saved.")}),
         none},
        {"CrLfLines",
         A::faTextureFlags,
         "3 42 a\r\n",
         {{"a", Unmarked(), M(0x5F, 0x30, 0x2A)}},
         Lines({{" a  Flags:3  Value:42"}, Saved("{base}a: File Saved.")}),
         none},
        {"LineBreaksAfterTheLastRecord",
         A::faTextureFlags,
         "1 0 a\n\n\r\n\n",
         {{"a", Unmarked(), M(0x5F, 0x10, 0x00)}},
         Lines({{" a  Flags:1  Value:0"}, Saved("{base}a: File Saved.")}),
         none},
        {"EmptyBatch", A::faTextureFlags, "", {{"a", Unmarked(), ""}}, {}, none},
        {"ARecordAcrossLines",
         A::faTextureFlags,
         "7\n3 4 b\n",
         {{"4 b", Unmarked(), M(0x5F, 0x70, 0x03)}},
         Lines({{" 4 b  Flags:7  Value:3"}, Saved("{base}4 b: File Saved.")}),
         none},
        {"NoPalette",
         A::faTextureFlags,
         "1 0 a\n",
         {{"a", "not a palette", ""}},
         {" a  Flags:1  Value:0", "Enter save function.", "No palette found."},
         none},
        {"BadFieldStopsBeforeThatRecord",
         A::faTextureFlags,
         "1 0 a\nx 0 b\n2 0 b\n",
         {{"a", Unmarked(), M(0x5F, 0x10, 0x00)}, {"b", Unmarked(), ""}},
         Lines({{" a  Flags:1  Value:0"}, Saved("{base}a: File Saved.")}),
         "Invalid numeric input"},
        {"ValueBeyondTheFlagBitsStopsWithTheFileUnchanged",
         A::faTextureFlags,
         "1 4096 a\n2 0 b\n",
         {{"a", Unmarked(), ""}, {"b", Unmarked(), ""}},
         {" a  Flags:1  Value:4096", "Enter save function."},
         "EPaletteMark_ValueOutOfRange: The value 4096 is outside 0 to 4095"},
    };
}

}  // namespace

const std::vector<TBatchCase>& BatchCases() {
    // Made on the first call, so it is ready even for a caller that runs during static
    // initialisation, and the reference holds until the program ends.
    static const std::vector<TBatchCase> cases = MakeCases();
    return cases;
}

std::string WithBase(std::string text, const std::string& base) {
    // Each search starts again from the front, so base must not contain the marker itself. The 6
    // is the marker's length.
    for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, base);
    return text;
}
