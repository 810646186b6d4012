/*
 * Moves the working directory away to the root, calls setCurrentDirectoryToProgramFolder and
 * checks that it lands in the folder of the running executable.
 */
#include "common/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramFolderTest, CurrentDirectoryBecomesTheProgramsFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    setCurrentDirectoryToProgramFolder();
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::filesystem::current_path(), program.parent_path());
    std::filesystem::current_path(before);
}
