// The MIME type the package installs tells a palette by its first 12 bytes,
// whatever its name, and leaves other IFF files and other .pal files alone.
#include <gtest/gtest.h>

#include <QMimeDatabase>

#include "tests/support/IffBuilder.h"
#include "tests/support/TempDir.h"

TEST(MimeTypeTest, TellsPalettesByTheirFirstBytes) {
    TempDir dir;
    const struct {
        const char* Name;
        std::string Bytes;
        bool Palette;
    } cases[] = {
        {"texture.pal", PaletteFile(0x5F, 0x30, 0x2A), true},
        {"named-otherwise.bin", PaletteFile(0, 0, 0), true},
        {"picture.iff", IffBuilder().Form("ILBM", [](IffBuilder& b) { b.Chunk("BMHD", "12345678"); }).Bytes(), false},
        {"riff.pal", std::string("RIFF\x10\0\0\0PAL data", 16), false},
        {"short.pal", "FORM", false},
    };
    const QMimeDatabase mime;
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.Name, c.Bytes);
        const QString type = mime.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchContent).name();
        EXPECT_EQ(type == QStringLiteral("application/x-iff-palette"), c.Palette)
            << c.Name << ": " << type.toStdString();
    }
}
