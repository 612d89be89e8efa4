#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "cinefeed/file_system/base_file_system.h"
#include "cinefeed/file_system/pack_entry.h"
#include "cinefeed/file_system/pack_index_reader.h"
#include "cinefeed/file_system/shared_pack_stream.h"

namespace lks::file_system {

// Read-only file system over the entries of one pack. Names are looked up
// with A-Z folded to lower case and otherwise literally ("/" and "\" differ).
class PackFileSystem : public BaseFileSystem {
 public:
  // The pack path goes through the registry like any other path.
  explicit PackFileSystem(const WidePath& packPath);
  // Over an already opened pack (none is allowed: nothing is found).
  explicit PackFileSystem(std::shared_ptr<std::istream> packStream);

  std::shared_ptr<std::istream> openInput(const WidePath& name) override;

  // ok when the pack opened and its whole index was sound; otherwise the
  // index is empty and every name is absent.
  PackStatus status() const { return status_; }
  std::size_t entryCount() const { return index_.size(); }

 private:
  std::shared_ptr<SharedPackStream> pack_;
  std::map<std::wstring, PackEntry> index_;
  PackStatus status_ = PackStatus::cannotOpen;
};

}  // namespace lks::file_system
