/*
 * Keeps the current service in a slot built on first use; Current hands out shared ownership, so a
 * caller still holding a replaced service keeps it alive.
 */
#include "util/PermissionService.h"

namespace Common {

namespace {

std::shared_ptr<PermissionService>& Slot() {
  static std::shared_ptr<PermissionService> current = std::make_shared<DesktopPermissionService>();
  return current;
}

}  // namespace

std::shared_ptr<PermissionService> PermissionService::Current() { return Slot(); }

void PermissionService::SetCurrent(std::shared_ptr<PermissionService> service) {
  Slot() = service ? std::move(service) : std::make_shared<DesktopPermissionService>();
}

}  // namespace Common
