/*
 * Hands the raw pointer to the istream base before the move empties the parameter.
 */
#include "cinefeed/file_system/img_input_stream.h"

namespace lks::file_system {

IMGInputStream::IMGInputStream(std::shared_ptr<PackBuffer> buffer)
    : std::istream(buffer.get()), buffer_(std::move(buffer)) {}

}  // namespace lks::file_system
