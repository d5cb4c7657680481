#pragma once
// Starts the kit's outside services at boot: user properties, remote configuration, the
// analytics transports and attribution.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"

namespace SelvarinKit {

class KitInitializer final : public Platform::Component {
 public:
  /// Throws when one of the three database callbacks is unset.
  void Initialize(int dbVersion, const std::string& attributionKey, const std::string& attributionIOSAppID);
  /// Now, in whole seconds since 1970-01-01 UTC.
  static int64_t GetTimeStamp();
};

}  // namespace SelvarinKit
