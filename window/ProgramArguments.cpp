/*
 * Turns the command line into a file to open or a text and an exit status. The parser reads from
 * left to right and stops at the first help, version or error, so what follows goes unread.
 * AsksOnlyForText is a rougher scan of the raw arguments that needs no Qt objects; where it
 * answers true, the parser given the same arguments also sets Exit.
 */
#include "window/ProgramArguments.h"

#include <string_view>

namespace {

const char* const Usage =
    "Usage: palette-flags [FILE]\n"
    "Shows and sets the marking in the first colour map of IFF palette files.\n"
    "FILE, when given, is opened as Open... opens it.\n"
    "\n"
    "  -h, --help     Print this help and exit\n"
    "      --version  Print the version and exit\n"
    "\n"
    "palette-flags-cli does the same from a shell. See palette-flags(1).\n";

}  // namespace

TProgramArguments ParseProgramArguments(const QStringList& arguments) {
    TProgramArguments parsed;
    const auto fail = [&](const QString& message) {
        parsed.Err = QStringLiteral("palette-flags: %1\nSee palette-flags --help.\n").arg(message);
        parsed.Exit = 2;
        return parsed;
    };
    bool optionsEnd = false;
    for (const QString& argument : arguments) {
        if (!optionsEnd && argument == QStringLiteral("--")) {
            // From here on a leading dash is part of a name: "-- -h" opens a file called "-h".
            optionsEnd = true;
        } else if (!optionsEnd && (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))) {
            parsed.Out = QString::fromUtf8(Usage);
            parsed.Exit = 0;
            return parsed;
        } else if (!optionsEnd && argument == QStringLiteral("--version")) {
            parsed.Out = QStringLiteral("palette-flags %1\n").arg(QStringLiteral(PALETTE_FLAGS_VERSION));
            parsed.Exit = 0;
            // A lone "-" is no option and falls through to be taken as the file's name.
            return parsed;
        } else if (!optionsEnd && argument.startsWith(QLatin1Char('-')) && argument != QStringLiteral("-")) {
            return fail(QStringLiteral("unknown option \"%1\"").arg(argument));
        } else if (!parsed.File.isEmpty()) {
            return fail(QStringLiteral("one file at a time: \"%1\" and \"%2\"").arg(parsed.File, argument));
        } else {
            parsed.File = argument;
        }
    }
    return parsed;
}

bool AsksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Must stop where the parser stops reading options, or a file named "--help" would count
        // as a request.
        if (argument == "--") return false;
        if (argument == "--help" || argument == "-h" || argument == "--version") return true;
    }
    return false;
}
