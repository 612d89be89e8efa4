/*
 * Gives a test its own place on disk. The constructor makes a folder with a unique name, write and
 * read exchange whole files with it byte for byte, and the destructor deletes the tree. Streams on
 * its files should be closed before it ends.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder under the system temporary folder, removed with everything
// in it when the fixture ends. path() ends with "/".
class TempFolder {
public:
    TempFolder()
    {
        // The counter separates folders made within the same clock tick; the time stamp separates
        // one run from another.
        static std::atomic<int> serial{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        root_ = std::filesystem::temp_directory_path() /
                ("ph-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(root_);
    }
    ~TempFolder()
    {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Two copies would share one folder, and the first to end would delete it under the other.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return root_.generic_string() + "/"; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = root_ / name;
        // The name may contain folders: for "movie/a.ogv" this creates "movie" first, since
        // opening a file doesn't.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file.generic_string();
    }

    std::string read(const std::string& name) const
    {
        // A missing file reads as an empty string, just like an empty one. Use exists checks where
        // the difference matters.
        std::ifstream in(root_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root_;
};
