// The platform's runtime permissions as the host sees them: whether the user has granted a
// permission, and a request to grant it (the answer, if any, comes back another way).
// One service is current for the whole process; until a platform installs its own, the
// desktop one is current, which grants every permission.
// Thread rules: main thread only.
#pragma once

#include <memory>
#include <string>

namespace Common {

class PermissionService {
 public:
  virtual ~PermissionService() = default;
  virtual bool HasPermission(const std::string& name) = 0;
  // Asks the platform to request `name`; does not wait for the user's answer.
  virtual void RequestPermission(const std::string& name) = 0;

  // The current service; never null.
  static std::shared_ptr<PermissionService> Current();
  // Makes `service` current; null restores the desktop service.
  static void SetCurrent(std::shared_ptr<PermissionService> service);
};

// The desktop platform: every permission is granted, so a request has nothing to do.
class DesktopPermissionService : public PermissionService {
 public:
  bool HasPermission(const std::string&) override { return true; }
  void RequestPermission(const std::string&) override {}
};

}  // namespace Common
