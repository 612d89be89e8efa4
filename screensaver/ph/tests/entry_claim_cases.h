#pragma once

#include <string>
#include <vector>

// One-entry archives for the tests of both ZIP readers that watch what a read
// asks of the heap: entries whose claims their data cannot back, which must
// fail without a buffer of the claimed size, and entries that hold and are
// long enough that the buffer has to grow.
struct EntryClaimCase {
    const char* name;  // of the entry; the archive is the name with ".zip"
    std::string archive;
    std::string content;  // what a read gives when the entry holds
    bool holds;
};

const std::vector<EntryClaimCase>& entryClaimCases();

// Far above what any failing case yields (at most 100 KiB) and far below
// what it claims (at least 100 MiB).
constexpr size_t MostHeapRequestForAClaim = 1u << 20;
constexpr size_t MostHeapTotalForAClaim = 2u << 20;
