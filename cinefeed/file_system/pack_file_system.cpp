/*
 * Turns a pack's index into a map from folded name to byte range, then opens each entry as its own
 * buffer and stream over the one shared pack. A pack that fails to open or parse leaves the map
 * empty and pack_ null, so openInput returns before it could use pack_.
 */
#include "cinefeed/file_system/pack_file_system.h"

#include "cinefeed/file_system/ascii_lower_case.h"
#include "cinefeed/file_system/file_system_manager.h"
#include "cinefeed/file_system/img_input_stream.h"
#include "cinefeed/file_system/pack_buffer.h"

namespace lks::file_system {

PackFileSystem::PackFileSystem(const WidePath& packPath)
    : PackFileSystem(FileSystemManager::instance().openInput(packPath)) {}

PackFileSystem::PackFileSystem(std::shared_ptr<std::istream> packStream) {
  if (!packStream || !packStream->rdbuf()) return;
  PackIndex index = readPackIndex(*packStream->rdbuf());
  status_ = index.status;
  if (status_ != PackStatus::ok) return;
  pack_ = std::make_shared<SharedPackStream>();
  pack_->stream = std::move(packStream);
  // A later record whose name differs only in A-Z case replaces an earlier one.
  for (PackRecord& record : index.records) index_[asciiLowerCase(std::move(record.name))] = record.entry;
}

std::shared_ptr<std::istream> PackFileSystem::openInput(const WidePath& name) {
  const auto found = index_.find(asciiLowerCase(name));
  if (found == index_.end()) return nullptr;
  const std::int64_t start = found->second.offset;
  // The end can pass 32 bits, as 4000000000 + 1000000000 does, so the sum is taken in 64.
  auto buffer = std::make_shared<PackBuffer>(pack_, start, start + std::int64_t(found->second.size));
  return std::make_shared<IMGInputStream>(std::move(buffer));
}

}  // namespace lks::file_system
