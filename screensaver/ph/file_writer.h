#pragma once

#include "screensaver/ph/output_stream.h"

#include <cstdio>
#include <string>

namespace ph {

// Output stream that creates or truncates a file on disk. Every operation
// fails quietly when the file could not be opened.
class FileWriter : public IOutputStream {
public:
    explicit FileWriter(const std::string& name);
    ~FileWriter() override;

    bool isOpen() const { return file_ != nullptr; }

    uint32_t write(const void* buffer, uint32_t count) override;
    bool seek(int32_t offset) override;

private:
    std::FILE* file_ = nullptr;
};

} // namespace ph
