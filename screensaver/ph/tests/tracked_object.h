#pragma once

#include "screensaver/ph/ref_counter.h"

#include <string>
#include <vector>

// Counted object that records its destruction in a shared journal.
class TrackedObject : public ph::RefCounter {
public:
    TrackedObject(std::vector<std::string>& journal, std::string name)
        : journal_(journal), name_(std::move(name)) {}
    ~TrackedObject() override { journal_.push_back(name_); }

private:
    std::vector<std::string>& journal_;
    std::string name_;
};
