#pragma once

#include "screensaver/ph/input_stream.h"

#include <cstdio>
#include <string>

namespace ph {

// Input stream over a file on disk, opened in binary mode. Every operation
// fails quietly when the file could not be opened.
class FileReader : public IInputStream {
public:
    explicit FileReader(const std::string& name);
    ~FileReader() override;

    bool isOpen() const { return file_ != nullptr; }

    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t size() override { return size_; }
    bool seek(uint32_t position) override;
    // Loads the whole file on first use and keeps it; the read position is
    // left where it was.
    const char* data() override;
    uint32_t tell() override;
    bool eof() override;

private:
    std::FILE* file_ = nullptr;
    uint32_t size_ = 0;
    char* contents_ = nullptr;
};

} // namespace ph
