// The size prompt of the update screen: "Bg/SizeTxt" shows the size of the download, "Bg/
// ConfirmBtn" goes on with it and hides the prompt, "Bg/CancelBtn" leaves the app.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"

namespace Tavrel {

class DownloadPopup : public engine::Behaviour {
 public:
  // Fills the prompt with sizeStr (such as "35MB") and binds its buttons; ac runs on confirm.
  void OnInit(const std::string& sizeStr, std::function<void()> ac);
};

}  // namespace Tavrel
