#pragma once

#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/ph/tests/temp_folder.h"

#include <gtest/gtest.h>

// Points the process-wide file system at a fresh folder and leaves it as it
// was found (no pack, old base path) afterwards. Error lines go to a log in
// the temporary folder instead of the working folder.
class FileSystemFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!loggingInitialised())
            logFileName = (std::filesystem::temp_directory_path() / "ph-tests.log").generic_string();
        fs = ph::FileSystem::instance();
        savedBase_ = fs->basePath();
        fs->unmount();
        fs->setBasePath(folder.path());
    }
    void TearDown() override
    {
        fs->unmount();
        fs->setBasePath(savedBase_);
    }

    // Whole contents of a stream, consumed with a single read.
    static std::string contents(ph::IInputStream* stream)
    {
        std::string text(stream->size(), '\0');
        if (!text.empty() && stream->read(&text[0], stream->size()) != text.size())
            return "<short read>";
        return text;
    }

    TempFolder folder;
    ph::FileSystem* fs = nullptr;

private:
    std::string savedBase_;
};
