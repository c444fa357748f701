/*
 * Runs a consent screen of two popups and turns their buttons into recorded answers, opened pages
 * or the end of the app. Init stores the caller's action, has the buttons bound once, and shows
 * Popup2 while the privacy policy is still to be accepted, else Popup1. Agreeing on Popup2 leads
 * on to Popup1 if the user agreement is unanswered; otherwise, as when agreeing on Popup1, the
 * action runs and the screen hides.
 */
#include "update/AgreeMentPanelPre.h"

#include <exception>

#include "device/HandleSDK.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "settings/AppConfig.h"
#include "settings/DeploymentSettings.h"
#include "ui/ButtonExtend.h"
#include "util/AppPaths.h"
#include "util/UtilitySceneObjects.h"
#include "util/UtilityTween.h"

namespace Tavrel {

using engine::Debug;

namespace {

// On other platform codes Init goes straight to Popup1 and does not even read the privacy flag.
bool AsksForPrivacy() {
  const int32_t platform = Common::AppPaths::GetCurrentPlatform();
  return platform == 0 || platform == 1;
}

// For the page "user" and the name "My App" the address ends in "#/user?appName=My%20AppAPP". The
// query stands after the '#', so it is part of the fragment: a browser does not send it to the
// server, and the page itself has to read it.
std::string AgreementPage(const char* page) {
  const Common::DeploymentSettings& s = Common::DeploymentSettings::Current();
  return s.agreementSiteRoot + "/mk_agreement/index.html#/" + page +
         "?appName=" + AgreeMentPanelPre::PercentEncode(s.agreementDisplayName) + "APP";
}

// Records an answer in its flag file. One that cannot be written (a full or damaged data
// root) keeps nobody out: the answer holds for this run, and is asked again at the next start.
void Remember(void (*set)(bool), const char* answer) {
  try {
    set(true);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("consent screen: ") + answer + " is not remembered (" + e.what() + "); it is asked again at the next start");
  }
}

}  // namespace

std::string AgreeMentPanelPre::PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The bytes must be unsigned: as a negative char, a UTF-8 byte such as 0xE7 would make c >> 4
  // index before kHex. Here it gives 14 and 7, so "%E7".
  for (const unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string AgreeMentPanelPre::UserAgreementURL() { return AgreementPage("user"); }
std::string AgreeMentPanelPre::PrivacyPolicyURL() { return AgreementPage("privacy"); }

// May be called again: the action is replaced and the popup chosen anew, while the buttons stay
// bound once. _Init has to come before _ShowPopup, which needs the popup handles it fills.
void AgreeMentPanelPre::Init(std::function<void()> ac) {
  _ac = std::move(ac);
  _Init();
  _ShowPopup(AsksForPrivacy() && !Common::AppConfig::IsAgreeToPrivacy());
}

void AgreeMentPanelPre::_Init() {
  if (_isInited) return;
  // Start and Init both come here, in either order. Set before the lookups, so an incomplete scene
  // is reported once and not searched again.
  _isInited = true;
  using Common::UtilitySceneObjects;
  engine::Transform* self = &GetTransform();
  _popup1 = UtilitySceneObjects::GetComponent<engine::RectTransform>("Popup1", self);
  _popup2 = UtilitySceneObjects::GetComponent<engine::RectTransform>("Popup2", self);
  if (!_popup1 || !_popup2) {
    Debug::LogError("scene contract: the consent screen has no \"Popup1\" or \"Popup2\"");
    return;
  }
  // The first parameter serves only to name the button type B; the null pointers relay and plain
  // are passed for it. A missing button is logged and returned as null, and the others are still
  // bound.
  const auto bind = [this]<class B>(B*, engine::Transform* popup, const char* path, void (AgreeMentPanelPre::*click)()) {
    B* button = UtilitySceneObjects::GetComponent<B>(path, popup);
    if (!button) {
      Debug::LogError(std::string("scene contract: the consent screen has no button \"") + path + "\" under \"" + popup->GetGameObject().Name() + "\"");
      return button;
    }
    // The click holds a handle and not the bare pointer, so one that comes after the panel is gone
    // does nothing.
    engine::Handle<AgreeMentPanelPre> self(this);
    UtilitySceneObjects::RegisterBtn(button, [self, click] {
      if (AgreeMentPanelPre* panel = self.Get()) (panel->*click)();
    });
    return button;
  };
  ButtonExtend* relay = nullptr;
  engine::Button* plain = nullptr;
  _exitBtn = bind(relay, _popup1.Get(), "ExitBtn", &AgreeMentPanelPre::_ExitBtnClick);
  _agreeBtn = bind(relay, _popup1.Get(), "AgreeBtn", &AgreeMentPanelPre::_AgreeBtnClick);
  _exitBtn2 = bind(relay, _popup2.Get(), "ExitBtn", &AgreeMentPanelPre::_ExitBtn2Click);
  _agreeBtn2 = bind(relay, _popup2.Get(), "AgreeBtn", &AgreeMentPanelPre::_AgreeBtn2Click);
  for (ButtonExtend* b : {_exitBtn.Get(), _agreeBtn.Get(), _exitBtn2.Get(), _agreeBtn2.Get()}) _SetButtonScaleAnim(b);
  // The page links are plain buttons: they get no hover scaling, and no handle to them is kept.
  for (const char* name : {"UserBtn1", "UserBtn2"}) bind(plain, _popup2.Get(), name, &AgreeMentPanelPre::_User);
  for (const char* name : {"PrivacyBtn1", "PrivacyBtn2"}) bind(plain, _popup2.Get(), name, &AgreeMentPanelPre::_Privacy);
}

void AgreeMentPanelPre::_SetButtonScaleAnim(ButtonExtend* button) {
  if (!button) return;
  engine::Handle<engine::Transform> target(&button->GetTransform());
  button->AC_OnPointerEnter = [target] {
    if (engine::Transform* t = target.Get()) Common::UtilityTween::DOScale(t, kHoverScale, kHoverSeconds);
  };
  button->AC_OnPointerExit = [target] {
    if (engine::Transform* t = target.Get()) Common::UtilityTween::DOScale(t, 1.0f, kHoverSeconds);
  };
}

// Leaves one popup active and the other hidden; a popup the scene lacks is skipped.
void AgreeMentPanelPre::_ShowPopup(bool second) {
  if (_popup2) _popup2->GetGameObject().SetActive(second);
  if (_popup1) _popup1->GetGameObject().SetActive(!second);
}

void AgreeMentPanelPre::_Agreed() {
  // The action may go on to hide this screen or start the check; it runs from a copy.
  const std::function<void()> ac = _ac;
  if (ac) ac();
  // Reached with no action stored too; an action that throws leaves the screen showing.
  GetGameObject().SetActive(false);
}

void AgreeMentPanelPre::_AgreeBtnClick() {
  Remember(&Common::AppConfig::SetIsFirstStart, "the user agreement");
  _Agreed();
}

void AgreeMentPanelPre::_AgreeBtn2Click() {
  Remember(&Common::AppConfig::SetIsAgreeToPrivacy, "the privacy policy");
  // _AgreeBtnClick sets this flag to true, so true means that the user agreement was already
  // accepted and nothing is left to ask.
  if (Common::AppConfig::IsFirstStart()) {
    _Agreed();
  } else {
    _ShowPopup(false);
  }
}

void AgreeMentPanelPre::_ExitBtnClick() { _ExitBtn2Click(); }

void AgreeMentPanelPre::_ExitBtn2Click() {
  // Through the bridge on a device; the engine's loop ends as well, so a desktop run ends too.
  if (Common::HandleSDK* bridge = Common::HandleSDK::Instance()) {
    // Whatever the bridge throws is caught and logged, so that Quit below is still reached.
    try {
      bridge->AppFinish();
    } catch (...) {
      Debug::LogError("consent screen: the bridge could not end the app: " + Debug::FailureText(std::current_exception()));
    }
  } else {
    Debug::LogWarning("consent screen: there is no device bridge (HandleSDK) to end the app with; the engine stops");
  }
  engine::Application::Quit();
}

void AgreeMentPanelPre::_User() { _Open(kUserTitle, UserAgreementURL()); }
void AgreeMentPanelPre::_Privacy() { _Open(kPrivacyTitle, PrivacyPolicyURL()); }

// A missing or failing bridge is only logged: the popup stays as it is, and the user can still
// agree or exit.
void AgreeMentPanelPre::_Open(const char* title, const std::string& url) {
  Common::HandleSDK* bridge = Common::HandleSDK::Instance();
  if (!bridge) {
    Debug::LogWarning("consent screen: there is no device bridge (HandleSDK) to open " + url + " with");
    return;
  }
  try {
    bridge->OpenURL(title, url);
  } catch (...) {
    Debug::LogError("consent screen: the bridge could not open " + url + ": " + Debug::FailureText(std::current_exception()));
  }
}

}  // namespace Tavrel
