// The consent screen: on the first start, and on the desktop and Android (platform codes 0 and
// 1) until the user has accepted the user agreement and the privacy policy, it stands before
// the update check. "Popup2" holds the agreement and privacy links ("UserBtn1/2",
// "PrivacyBtn1/2") with its own agree and exit buttons; "Popup1" is the plain one. Agreeing
// writes the flag files (AppConfig::SetIsAgreeToPrivacy, SetIsFirstStart) and runs the action
// Init was given; exiting ends the app through the device bridge and writes no flag. The agree
// and exit buttons grow to 1.15 under the pointer and shrink back when it leaves.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Tavrel {

class ButtonExtend;

class AgreeMentPanelPre : public engine::Behaviour {
 public:
  static constexpr float kHoverScale = 1.15f;
  static constexpr float kHoverSeconds = 0.5f;
  static constexpr const char* kUserTitle = "用户协议";
  static constexpr const char* kPrivacyTitle = "隐私协议";

  void Start() override { _Init(); }

  // Stores what to run once the user has agreed, sets up once, and shows the right popup.
  void Init(std::function<void()> ac);

  // The agreement pages: the deployment's agreement site with the app's display name,
  // percent-encoded UTF-8, followed by "APP".
  static std::string UserAgreementURL();
  static std::string PrivacyPolicyURL();
  // Percent-encodes every byte of text but the unreserved ones (letters, digits, "-._~").
  static std::string PercentEncode(const std::string& text);

  engine::RectTransform* Popup1() const { return _popup1.Get(); }
  engine::RectTransform* Popup2() const { return _popup2.Get(); }
  bool IsInited() const { return _isInited; }

 private:
  void _Init();
  void _SetButtonScaleAnim(ButtonExtend* button);
  void _AgreeBtnClick();
  void _ExitBtnClick();
  void _AgreeBtn2Click();
  void _ExitBtn2Click();
  void _User();
  void _Privacy();
  void _Open(const char* title, const std::string& url);
  void _ShowPopup(bool second);
  void _Agreed();

  std::function<void()> _ac;
  engine::Handle<ButtonExtend> _exitBtn, _agreeBtn;
  engine::Handle<engine::RectTransform> _popup1, _popup2;
  engine::Handle<ButtonExtend> _exitBtn2, _agreeBtn2;
  bool _isInited = false;
};

}  // namespace Tavrel
