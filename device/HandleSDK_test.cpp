// The bridge against the recording fake of the plugin channel: calls, slot policies, every
// callback through the message queue, failures, and the lifecycle.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "HandleSDKTestCases.h"
#include "device/AndroidPlatformTools.h"
#include "engine/Application.h"
#include "engine/plugin/RecordingBackend.h"

namespace tavrel::devicetest {
namespace {

using engine::LogType;
using engine::plugin::Plugin;
using engine::plugin::PluginError;
using engine::plugin::PluginMessages;
using engine::plugin::RecordingBackend;
using Strings = std::vector<std::string>;

// The backend records the calls and answers nothing by itself, so each test plays the Java side:
// it runs an operation and reads fake->Calls(), or posts a message with Deliver and looks at the
// actions the scene recorded.
class HandleSDKFake : public ::testing::Test {
 protected:
  // The backend must be in place before the first step, since that frame creates the host and
  // login classes. Their calls stay in the record, so a test that wants just its own calls clears
  // them first.
  void SetUp() override {
    PluginMessages::Clear();
    Plugin::SetBackend(fake);
    scene = std::make_unique<BridgeScene>();
    Step();  // Start: the host and login classes
  }
  // The scene goes while the backend is still set, because destroying a bridge that has its band
  // class calls unregisterQuendaService().
  void TearDown() override {
    scene.reset();
    Plugin::SetBackend(nullptr);
    PluginMessages::Clear();
  }
  void Step(double seconds = 0.02) { scene->harness.Engine().Step(seconds); }
  // The band class, as after the update screen's start of loading, with its calls forgotten.
  void InitBand() {
    // 60 steps of 0.02 s are 1.2 s, enough for the listener and the service registration that
    // follow one second after init, so neither can turn up later among a test's own calls.
    sdk().InitQuendaSDK("");
    for (int i = 0; i < 60; ++i) Step();
    fake->ClearCalls();
  }
  HandleSDK& sdk() { return *scene->sdk; }
  // Posts as the plugin would and runs one frame, which delivers the message on this thread. An
  // empty optional arrives as a null text. When this returns, the actions and log lines of the
  // message are there to check.
  void Deliver(const std::string& callback, std::optional<std::string> text) {
    ASSERT_TRUE(PluginMessages::Post(HandleSDK::kReceiverName, callback, std::move(text)));
    Step();
  }

  // Made anew with the fixture for each test, so recorded calls, failures and missing classes set
  // by one test do not reach the next.
  std::shared_ptr<RecordingBackend> fake = std::make_shared<RecordingBackend>();
  std::unique_ptr<BridgeScene> scene;
};

TEST_F(HandleSDKFake, StartsTheHostAndLoginClassesAndTheWriterWorker) {
  EXPECT_EQ(HandleSDK::Instance(), &sdk());
  EXPECT_EQ(fake->Calls(), (Strings{kHost + "Init(String \"HandleSDK\")",
                                    kLogin + "init(String \"HandleSDK\", String \"" + std::string(312, 'Q') + "\", String \"boxing\")"}));
  ASSERT_TRUE(sdk().Writer() && sdk().Writer()->Worker());
  EXPECT_EQ(sdk().Writer()->Worker()->GetThreadId(), -3);
  EXPECT_NE(sdk().Format(), nullptr);
  // The host class is made once; the login class again each time.
  sdk().InitHostToAndroidClass();
  sdk().InitLoginURLSDK();
  // Two calls from the start, none for the repeated host class and one for the repeated login
  // class.
  EXPECT_EQ(fake->Calls().size(), 3u);
}

TEST_F(HandleSDKFake, BandInitThenListenerAndServiceOneSecondLater) {
  fake->ClearCalls();
  // The argument must not show up in the recorded call, whose values are the same whatever is
  // passed.
  sdk().InitQuendaSDK("ignored");
  EXPECT_EQ(fake->Calls(), (Strings{kWear + "init(String \"HandleSDK\", int 810, boolean false)"}));
  // At 0.98 s only the init call may be there. The next step brings the sum to 1.00 s, and the one
  // after it keeps the check from depending on how fifty additions of 0.02 round.
  for (int i = 0; i < 49; ++i) Step();  // 0.98 s
  EXPECT_EQ(fake->Calls().size(), 1u);
  Step();
  Step();
  EXPECT_EQ(fake->Calls(), (Strings{kWear + "init(String \"HandleSDK\", int 810, boolean false)", kWear + "addQeWearableListener()",
                                    kWear + "registerQuendaService()"}));
}

TEST_F(HandleSDKFake, EveryOperationCallsThePluginWithItsArgumentsInOrder) {
  InitBand();
  for (const OperationCase& c : OperationCases()) {
    // Unlike the Java log, whose drain empties it, this record grows until it is cleared, so each
    // row needs its own clearing.
    fake->ClearCalls();
    c.run(sdk());
    EXPECT_EQ(fake->Calls(), c.calls) << c.name;
  }
}

TEST_F(HandleSDKFake, BandOperationsBeforeTheBandClassFailClearlyAfterStoringTheCallback) {
  fake->ClearCalls();
  try {
    // The failure comes after the callback is stored. That is why the battery message delivered
    // further down still reaches this action, although no request ever went out.
    sdk().GetQuendaBattery(true, scene->Slot("battery"));
    FAIL() << "no failure";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("GetQuendaBattery: the band class is not created yet"), std::string::npos) << e.what();
  }
  for (const OperationCase& c : OperationCases()) {
    // Leaves out the rows whose first call goes to the host or login class. DestroyAPP and QuitTo
    // are named because their first call is on the band class, yet they work without it. The
    // remaining rows pass empty callbacks, so the battery action stored above survives them.
    if (c.calls.front().rfind(kWear, 0) != 0 || std::string(c.name) == "DestroyAPP" || std::string(c.name) == "QuitTo") continue;
    EXPECT_THROW(c.run(sdk()), std::logic_error) << c.name;
  }
  EXPECT_TRUE(fake->Calls().empty());
  Deliver("QuendaBatteryDataCallback", "55");
  EXPECT_EQ(scene->TakeActions(), Strings{"battery=55"});
  // Without the band class the bridge still finishes the app; destroying touches nothing.
  sdk().QuitTo();
  sdk().DestroyAPP();
  EXPECT_EQ(fake->Calls(), Strings{kHost + "Finish()"});
}

TEST_F(HandleSDKFake, RegisteringWithoutExecutingCallsNothing) {
  InitBand();
  scene->FillSlots();
  // These have no slot in FillSlots, so their false flag is tried here by hand.
  sdk().QuendaShake(false, nullptr);
  sdk().AbnormalFinish(false);
  sdk().QuendaRestartGame(false);
  EXPECT_TRUE(fake->Calls().empty());
}

TEST_F(HandleSDKFake, SlotPolicies) {
  InitBand();
  // Device state: only while the slot is empty; one request.
  sdk().GetQuendaDeviceState(false, scene->Slot("a"), scene->Slot("b"));
  // The slots are taken, so "c" and "d" are dropped, but the request itself still goes out. The
  // deliveries below reach "a" and "b".
  sdk().GetQuendaDeviceState(true, scene->Slot("c"), scene->Slot("d"));
  EXPECT_EQ(fake->Calls(), Strings{kWear + "GetQuendaDeviceState()"});
  // First wins: both starts go out, answers reach s1 only.
  fake->ClearCalls();
  sdk().QuendaStartGame(true, 42, scene->Slot("s1"));
  sdk().QuendaStartGame(true, 43, scene->Slot("s2"));
  EXPECT_EQ(fake->Calls(), (Strings{kWear + "addQeWearableListener()", kWear + "QuendaStartGame(long 42)", kWear + "addQeWearableListener()",
                                    kWear + "QuendaStartGame(long 43)"}));
  // Replace: the newest given callback; an empty one keeps the stored.
  sdk().GetQuendaAccountInfo(false, scene->Slot("acc1"));
  sdk().GetQuendaAccountInfo(false, scene->Slot("acc2"));
  sdk().GetQuendaAccountInfo(false, nullptr);
  // Health data: always stored, an empty one too.
  sdk().SetQuendaHealthDataCallback(scene->Slot("h1"));
  // The empty callback replaces "h1", so the health message delivered below runs nothing. With the
  // rule of the account slot, "h1" would have been kept.
  sdk().SetQuendaHealthDataCallback(nullptr);
  Deliver("QuendaDeviceStateCallback", "x");
  Deliver("QuendaDeviceConnectStateCallback", "success");
  Deliver("QuendaStartGameCallback", "ok");
  Deliver("QuendaAccountInfoCallback", "{}");
  Deliver("QuendaHealthDataCallback", R"({"kcal":1})");
  // Five messages were delivered and four actions ran; the health message found an empty slot.
  EXPECT_EQ(scene->TakeActions(), (Strings{"a=x", "b=success", "s1=ok", "acc2={}"}));
}

TEST_F(HandleSDKFake, EveryCallbackRowThroughTheQueue) {
  InitBand();
  scene->FillSlots();
  for (const CallbackCase& c : CallbackCases()) {
    // Needed for the rows without a log line: for them the total must stay the same, which also
    // catches a line with unexpected text.
    const int before = scene->log.Count(LogType::Log);
    Deliver(c.callback, c.text);
    EXPECT_EQ(scene->TakeActions(), c.actions) << c.callback << " " << c.text.value_or("(null)");
    if (!c.logLine.empty()) {
      // The fake never answers during InitBand, so one is the count over the whole run here, where
      // the JVM test has to compare with an earlier count.
      EXPECT_EQ(scene->log.Count(LogType::Log, c.logLine), 1) << c.callback;
    } else {
      EXPECT_EQ(scene->log.Count(LogType::Log), before) << c.callback;
    }
  }
  EXPECT_EQ(scene->log.Count(LogType::Warning), 0);
  // Set by the "0-1" of the AndroidSettingsOpen row. The two checks after it read what the service
  // and device info rows left behind.
  EXPECT_TRUE(Common::AppConfig::BluetoothIsOpen);
  EXPECT_TRUE(HandleSDK::QuendaHealthAPPIsExist);
  EXPECT_EQ(HandleSDK::mAndroidDeviceInfo.MANUFACTURER, "quenda");
  // The service callback adds the band listener.
  EXPECT_EQ(fake->Calls(), Strings{kWear + "addQeWearableListener()"});
}

TEST_F(HandleSDKFake, LogLinesOnlyWithLoggingOn) {
  InitBand();
  scene->FillSlots();
  // Switched off after the scene is built, because its constructor switches logging on.
  Common::AppConfig::IsLog = false;
  const int before = scene->log.Count(LogType::Log);
  for (const CallbackCase& c : CallbackCases()) Deliver(c.callback, c.text);
  EXPECT_EQ(scene->log.Count(LogType::Log), before);
}

TEST_F(HandleSDKFake, NullTextsDoNothingExceptWhereTheTextIsNotRead) {
  scene->FillSlots();
  for (const CallbackCase& c : CallbackCases()) Deliver(c.callback, std::nullopt);
  // Just the rows that ignore their text act on null. The service row does nothing either, so the
  // test needs no band class for the listener that "connected" would add.
  EXPECT_EQ(scene->TakeActions(), (Strings{"background", "active", "back"}));
}

// A callback text with the actions it must cause, for rules the shared table does not cover. Log
// lines are not compared.
struct WordCase {
  const char* callback;
  const char* text;
  std::vector<std::string> actions;
};

TEST_F(HandleSDKFake, TextRulesOfTheCallbacks) {
  // The rows share one bridge and their order counts, because the manufacturer stays set between
  // them: an alarm acts after a name containing "quenda", as in "MyQuendaTV", and is ignored after
  // "Other". The connect words match by case, so "Success" gives an empty word. The mode rows are
  // decided by searching the text, not by parsing it: the 0 in "t":10 is enough for "model=1", and
  // "curDeviceMode=0" works without being JSON.
  const WordCase cases[] = {
      {"QuendaDeviceConnectStateCallback", "start then success", {"state2=start"}},
      {"QuendaDeviceConnectStateCallback", "failure, disconnect", {"state2=failure"}},
      {"QuendaDeviceConnectStateCallback", "gone disconnect", {"state2=disconnect"}},
      {"QuendaDeviceConnectStateCallback", "Success", {"state2="}},
      {"CurDeviceModeCallback", R"({"curDeviceMode":1,"t":10})", {"model=1"}},
      {"CurDeviceModeCallback", R"({"curDeviceMode":1})", {"model=0"}},
      {"CurDeviceModeCallback", R"({"mode":0})", {"model=0"}},
      {"SwitchCurDeviceModeCallback", "curDeviceMode=0", {"modelchange=1"}},
      {"AndroidSettingsOpen", "1-1", {"settings=1-1"}},
      {"QuendaApplicationCallStateCallback", "2", {}},
      {"AlarmCallback", "1", {}},  // the manufacturer is not known yet
      {"GetDeviceInfoCallback", "Samsung;BR;BO;DE;MO", {}},
      {"AlarmCallback", "1", {"telephone"}},
      {"GetDeviceInfoCallback", "Other;b;c;d;e", {}},
      {"AlarmCallback", "1", {}},
      {"GetDeviceInfoCallback", "MyQuendaTV;b;c;d;e", {}},
      {"AlarmCallback", "0", {"offtelephone"}},
      {"AlarmCallback", "yes", {}},
  };
  scene->FillSlots();
  for (const WordCase& c : cases) {
    Deliver(c.callback, c.text);
    EXPECT_EQ(scene->TakeActions(), c.actions) << c.callback << " " << c.text;
  }
  // The two texts differ only after the dash, so it is the second part that decides the Bluetooth
  // flag.
  Deliver("AndroidSettingsOpen", "0-1");
  EXPECT_TRUE(Common::AppConfig::BluetoothIsOpen);
  Deliver("AndroidSettingsOpen", "0-0");
  EXPECT_FALSE(Common::AppConfig::BluetoothIsOpen);
}

TEST_F(HandleSDKFake, DeviceInfoParts) {
  // The parts are stored in lower case, and the sixth is ignored.
  Deliver("GetDeviceInfoCallback", "Quenda;Brand;Board;Dev;Model;extra");
  // A reference to the static record, so the checks after each later delivery read the new values.
  const Tavrel::AndroidDeviceInfo& info = HandleSDK::mAndroidDeviceInfo;
  EXPECT_EQ(info.MANUFACTURER + "|" + info.BRAND + "|" + info.BOARD + "|" + info.DEVICE + "|" + info.MODEL, "quenda|brand|board|dev|model");
  Deliver("GetDeviceInfoCallback", "New;Parts");
  // A short text overwrites just the parts it has: board, device and model are still those of the
  // first message.
  EXPECT_EQ(info.MANUFACTURER + "|" + info.BRAND + "|" + info.BOARD + "|" + info.DEVICE + "|" + info.MODEL, "new|parts|board|dev|model");
  EXPECT_EQ(scene->log.Count(LogType::Warning, "has 2 of its 5 parts"), 1);
  // Empty text counts as one empty part, so it clears the manufacturer and leaves the brand alone.
  Deliver("GetDeviceInfoCallback", "");
  EXPECT_EQ(info.MANUFACTURER, "");
  EXPECT_EQ(info.BRAND, "parts");
  EXPECT_EQ(scene->log.Count(LogType::Warning, "has 1 of its 5 parts"), 1);
  // Three messages came in, but only the complete one wrote the log line; the short ones wrote a
  // warning in its place.
  EXPECT_EQ(scene->log.Count(LogType::Log, "DeviceInfo:"), 1);
}

TEST_F(HandleSDKFake, BadPayloadsWarnAndRunNoAction) {
  scene->FillSlots();
  // The rows are a cut off object, text where a number belongs, no text, a byte that is not UTF-8,
  // an array in place of an object, and a NUL after a complete object. The last one needs its
  // length: 12 characters and the NUL make 13.
  const std::pair<const char*, std::string> cases[] = {
      {"QuendaHealthDataCallback", "{\"kcal\":"},
      {"QuendaHealthDataCallback", "{\"kcal\":\"12\"}"},
      {"QuendaHealthDataCallback", ""},
      {"QuendaHealthDataCallback", "{\"heart\":\"\xff\"}"},
      {"QuendaDeviceInfoCallback", "[\"name\"]"},
      {"QuendaDeviceInfoCallback", std::string("{\"name\":\"a\"}\0", 13)},
  };
  for (const auto& [callback, text] : cases) {
    // Compared with the count before, so that each message must warn exactly once, neither
    // silently nor twice.
    const int before = scene->log.Count(LogType::Warning);
    Deliver(callback, text);
    EXPECT_EQ(scene->log.Count(LogType::Warning), before + 1) << callback << " " << text;
  }
  Deliver("NoSuchCallback", "x");
  EXPECT_EQ(scene->log.Count(LogType::Warning, "unknown callback \"NoSuchCallback\""), 1);
  EXPECT_TRUE(scene->TakeActions().empty());
}

TEST_F(HandleSDKFake, PluginFailuresReachTheCaller) {
  InitBand();
  // The fake wants the class name without the dot that ends kWear, so the last character is cut
  // off.
  fake->SetFailing(kWear.substr(0, kWear.size() - 1), "QuendaStartGame", "java.lang.IllegalStateException: no band");
  try {
    sdk().QuendaStartGame(true, 5, nullptr);
    FAIL() << "no failure";
  } catch (const PluginError& e) {
    EXPECT_NE(std::string(e.what()).find("no band"), std::string::npos);
  }
  // A callback whose plugin call fails is logged by the delivery; the next message goes on.
  fake->SetFailing(kWear.substr(0, kWear.size() - 1), "addQeWearableListener", "boom");
  scene->FillSlots();
  // Both messages are queued before the single step, so one frame delivers them and the failure of
  // the first is met while the second is still waiting.
  PluginMessages::Post(HandleSDK::kReceiverName, "QuendaServiceCallback", "connected");
  PluginMessages::Post(HandleSDK::kReceiverName, "QuendaBatteryDataCallback", "70");
  Step();
  EXPECT_EQ(scene->log.Count(LogType::Error, "boom"), 1);
  EXPECT_EQ(scene->TakeActions(), Strings{"battery=70"});
}

TEST_F(HandleSDKFake, EveryOperationFromAnotherThreadFailsNamingItAndTouchesNothing) {
  InitBand();
  // Starts from false because _SetScreenOrientation(true) would set it to true; the check after
  // the loop can then tell that the call did nothing.
  engine::Screen::SetAutorotateToLandscapeLeft(false);
  // Owns its name, so rows of the shared table and those listed below can stand in one list.
  struct Operation {
    std::string name;
    std::function<void(HandleSDK&)> run;
  };
  std::vector<Operation> operations;
  for (const OperationCase& c : OperationCases()) operations.push_back({c.name, c.run});
  // The operations that start classes, store callbacks or set state without a plugin call.
  const std::vector<Operation> more = {
      {"InitHostToAndroidClass", [](HandleSDK& s) { s.InitHostToAndroidClass(); }},
      {"InitLoginURLSDK", [](HandleSDK& s) { s.InitLoginURLSDK(); }},
      {"InitQuendaSDK", [](HandleSDK& s) { s.InitQuendaSDK(""); }},
      {"GetQuendaBattery", [this](HandleSDK& s) { s.GetQuendaBattery(false, scene->Slot("battery")); }},
      {"QuendaStartGame", [this](HandleSDK& s) { s.QuendaStartGame(false, 1, scene->Slot("start")); }},
      {"SetQuendaHealthDataCallback", [this](HandleSDK& s) { s.SetQuendaHealthDataCallback(scene->Slot("health")); }},
      {"RegisterAndroidSettingsAC", [this](HandleSDK& s) { s.RegisterAndroidSettingsAC(scene->Slot("settings")); }},
      {"RegisterBluetoothState", [this](HandleSDK& s) { s.RegisterBluetoothState(scene->Slot("bluetooth")); }},
      {"Prepare", [](HandleSDK& s) { s.Prepare(); }},
      {"_SetScreenOrientation", [](HandleSDK& s) { s._SetScreenOrientation(true); }},
      {"ToggleWriteAxisDataFile", [](HandleSDK& s) { s.ToggleWriteAxisDataFile(true); }},
      {"OnPluginMessage", [](HandleSDK& s) { s.OnPluginMessage("OnBackPressed", ""); }},
  };
  operations.insert(operations.end(), more.begin(), more.end());
  for (const Operation& op : operations) {
    // The async policy forces a real second thread. A deferred call would run on this thread
    // inside get(), and the operation would simply succeed.
    auto call = std::async(std::launch::async, [&] {
      // The outcome is returned as text, so that the comparison happens on the main thread and a
      // wrong kind of failure shows its own message in the test output.
      try {
        op.run(sdk());
        return std::string("no failure");
      } catch (const engine::WrongThreadError& e) {
        return std::string(e.what());
      } catch (const std::exception& e) {
        return std::string("another failure: ") + e.what();
      }
    });
    ASSERT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready) << op.name;
    EXPECT_EQ(call.get(), "HandleSDK." + op.name + " may be called from the main thread only; it was called from another thread and did nothing");
  }
  // Nothing reached the plugin, no callback was stored, no state changed.
  EXPECT_TRUE(fake->Calls().empty());
  EXPECT_FALSE(sdk().IsWriteAxisData());
  EXPECT_FALSE(engine::Screen::AutorotateToLandscapeLeft());
  // These callbacks belong to the slots the loop tried to fill. One text serves them all: only the
  // health callback needs its JSON, and a stored action would run and show up below.
  for (const char* callback : {"QuendaBatteryDataCallback", "QuendaStartGameCallback", "QuendaHealthDataCallback", "AndroidSettingsOpen"}) {
    Deliver(callback, R"({"kcal":1})");
  }
  EXPECT_TRUE(scene->TakeActions().empty());
  // On the main thread the same operations work as before.
  sdk().GetQuendaBattery(true, scene->Slot("battery"));
  Deliver("QuendaBatteryDataCallback", "61");
  // A single call, so none of the refused operations was kept and carried out later.
  EXPECT_EQ(fake->Calls(), Strings{kWear + "GetQuendaBattery()"});
  EXPECT_EQ(scene->TakeActions(), Strings{"battery=61"});
}

// Runs without InitBand: losing the service asks the application to quit even when there is no
// band class.
TEST_F(HandleSDKFake, ServiceLostQuitsTheApp) {
  Deliver("QuendaServiceCallback", "disconnected");
  EXPECT_FALSE(HandleSDK::QuendaHealthAPPIsExist);
  EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(HandleSDKFake, ScreenOrientation) {
  // Both portrait flags are switched on first, so finding them off afterwards shows that the call
  // cleared them.
  engine::Screen::SetAutorotateToPortrait(true);
  engine::Screen::SetAutorotateToPortraitUpsideDown(true);
  sdk()._SetScreenOrientation(true);
  EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::AutoRotation);
  EXPECT_TRUE(engine::Screen::AutorotateToLandscapeLeft() && engine::Screen::AutorotateToLandscapeRight());
  EXPECT_FALSE(engine::Screen::AutorotateToPortrait() || engine::Screen::AutorotateToPortraitUpsideDown());
  sdk()._SetScreenOrientation(false);
  // False switches the landscape directions off again but keeps the orientation on AutoRotation,
  // and portrait does not come back.
  EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::AutoRotation);
  EXPECT_FALSE(engine::Screen::AutorotateToLandscapeLeft() || engine::Screen::AutorotateToLandscapeRight());
  EXPECT_FALSE(engine::Screen::AutorotateToPortrait());
}

TEST_F(HandleSDKFake, DestroyStopsTheWriterThenUnregistersTheBand) {
  InitBand();
  // Destroys the object at once, without a frame. scene->sdk dangles from here on, so the checks
  // use the fake and the static Instance().
  engine::GameObject::DestroyImmediate(&sdk().GetGameObject());
  EXPECT_EQ(fake->Calls(), Strings{kWear + "unregisterQuendaService()"});
  EXPECT_EQ(HandleSDK::Instance(), nullptr);
}

TEST_F(HandleSDKFake, FreeStorageSpaceFromThePlugin) {
  // The value needs more than 32 bits, so it comes through whole only if the result is read as a
  // long.
  fake->SetLongResult("com.HolmPackage.HolmTools", "GetFreeStorageSpace", 123456789012);
  fake->ClearCalls();
  EXPECT_EQ(Common::PlatformTools::GetAvailableMemory(), 123456789012);
  EXPECT_EQ(fake->Calls(), (Strings{"new com.HolmPackage.HolmTools()", "com.HolmPackage.HolmTools.GetFreeStorageSpace()"}));
  // A class that cannot be found is logged as an error and answered with -1; nothing is thrown to
  // the caller.
  fake->SetMissing("com.HolmPackage.HolmTools");
  EXPECT_EQ(Common::AndroidPlatformTools::GetFreeStorageSpace(), -1);
  EXPECT_EQ(scene->log.Count(LogType::Error, "com.HolmPackage.HolmTools not found"), 1);
}

// Uses no fixture, because SetUp would install the fake. With no backend at all the scene must
// still start.
TEST(HandleSDKWithoutPlugin, WarnsOnceAndOperationsFailWithTheReason) {
  Plugin::SetBackend(nullptr);
  BridgeScene scene;
  scene.harness.Engine().Step(0.02);
  // The first frame goes for both the host and the login class, yet it writes one warning.
  EXPECT_EQ(scene.log.Count(LogType::Warning, "no platform plugin in this run"), 1);
  EXPECT_THROW(scene.sdk->InitQuendaSDK(""), PluginError);
  EXPECT_THROW(scene.sdk->OpenURL("t", "u"), PluginError);
  // This one fails as a logic error because it needs the host class, which the start could not
  // create; the two above fail while trying to create their own class.
  EXPECT_THROW(scene.sdk->AppFinish(), std::logic_error);
  EXPECT_EQ(Common::PlatformTools::GetAvailableMemory(), -1);
}

}  // namespace
}  // namespace tavrel::devicetest
