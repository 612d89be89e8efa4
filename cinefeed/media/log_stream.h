#pragma once
#include <memory>

namespace lks::log {

// The plug-in's log sink. It writes nothing: the plug-in logs nothing, but the
// sink exists from the first export that would use it.
class LogStream {
 public:
  static std::shared_ptr<LogStream> instance();
};

}  // namespace lks::log
