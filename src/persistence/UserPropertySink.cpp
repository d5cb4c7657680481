/*
 * Routes analytics properties to one process-wide sink, falling back to the recording sink while
 * none is set. The choice is made on each UserProperties call, so a reference kept by a caller
 * does not follow later changes.
 */
#include "persistence/UserPropertySink.h"

#include "platform/core/Log.h"

namespace Selvarin::Database {

namespace {
UserPropertySink*& Current() {
  static UserPropertySink* sink = nullptr;
  return sink;
}
}  // namespace

void RecordingUserPropertySink::SetUserProperty(std::string_view name, std::string_view value) {
  Platform::Debug::Log("User property {} = {}", name, value);
  recorded_.emplace_back(name, value);
}

RecordingUserPropertySink& RecordingUserProperties() {
  static RecordingUserPropertySink sink;
  return sink;
}

UserPropertySink& UserProperties() { return Current() ? *Current() : RecordingUserProperties(); }

void SetUserPropertySink(UserPropertySink* sink) { Current() = sink; }

}  // namespace Selvarin::Database
