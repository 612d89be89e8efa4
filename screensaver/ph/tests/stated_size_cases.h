#pragma once

#include "screensaver/ph/tests/zip_builder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Entries whose headers state sizes that their content has or has not, for
// the tests of both ZIP readers: only those whose sizes hold may read.
struct StatedSizeCase {
    const char* name;
    ZipBuilder::Method method;
    std::optional<uint64_t> claimedSize;
    bool zip64;
    const char* content;
    bool holds;
};

const std::vector<StatedSizeCase>& statedSizeCases();

// One archive with every case as an entry.
std::string statedSizePack();
