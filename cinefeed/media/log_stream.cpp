/*
 * Hands out one shared sink, built on the first call.
 */
#include "cinefeed/media/log_stream.h"

namespace lks::log {

std::shared_ptr<LogStream> LogStream::instance() {
  static const std::shared_ptr<LogStream> sink = std::make_shared<LogStream>();
  return sink;
}

}  // namespace lks::log
