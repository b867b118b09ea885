// For tests of what the program leaves behind: the home folder and the
// XDG folders for configuration, data and cache point into a fresh folder
// before Qt starts, since Qt reads them once.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

int main(int argc, char* argv[]) {
    std::string root = (std::filesystem::temp_directory_path() / "palette-flags-home-XXXXXX").string();
    if (!::mkdtemp(root.data())) return 2;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const std::string folder = root + "/" + name;
        std::filesystem::create_directory(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    ::setenv("PALETTE_FLAGS_TEST_HOME", root.c_str(), 1);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    int result = 0;
    {
        QApplication application(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::filesystem::remove_all(root);
    return result;
}
