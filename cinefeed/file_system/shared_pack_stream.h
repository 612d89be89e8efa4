#pragma once

#include <istream>
#include <memory>
#include <mutex>

namespace lks::file_system {

// The open pack file shared by the file system and every entry stream of one
// pack. A refill is a seek plus a read on it; the lock keeps refills of
// different entries (possibly on different threads) from interleaving.
struct SharedPackStream {
  std::shared_ptr<std::istream> stream;
  std::mutex refillLock;
};

}  // namespace lks::file_system
