#pragma once

#include "screensaver/ph/input_stream.h"
#include "screensaver/ph/output_stream.h"

#include <string>

namespace ph {

// The process-wide file service. Names are resolved against the base path
// unless absolute is true. Slot order is relied on by callers.
class FileSystem {
public:
    // The one FileSystemImpl of the process, made on first use.
    static FileSystem* instance();

    // Prepended as is to relative names: it carries its own trailing "/".
    void setBasePath(const std::string& path) { basePath_ = path; }
    const std::string& basePath() const { return basePath_; }
    std::string resolve(const std::string& name, bool absolute) const;

    virtual bool exists(const std::string& name, bool absolute);
    virtual void remove(const std::string& name, bool absolute);
    // Owned once by the caller; null (after an error line) when missing.
    virtual IInputStream* openRead(const std::string& name, bool absolute);
    // Owned once by the caller; returned even when the file cannot be made,
    // in which case every write fails.
    virtual IOutputStream* openWrite(const std::string& name, bool absolute);
    virtual bool mount(const std::string& packName, const std::string& password, bool nested);
    virtual bool isMounted();
    virtual void unmount();

protected:
    FileSystem() = default;
    ~FileSystem() = default;

private:
    std::string basePath_;
};

} // namespace ph
