// The host members of the log and video services that the host API offers the game layer:
// the log collector's user name, the video registry's players by their index, and scene
// references (SceneRefs.h: a transform the host hands the layer, such as the warm-up video display).
// The engine does not know these services: the host installs a ServicePort. Without one the
// layer sees no log collector, no warm-up display and no player, and the other members fail in
// the layer with a System.Exception saying the services are not there.
//
//   C# (host API)                                        port
//   HotFixMgr.logCollector != null                       HasLogCollector()
//   HotFixMgr.logCollector.UserName (get, set)           UserName(), SetUserName()
//   HotFixMgr.MWarmupVideo                               WarmupVideoId() (its reference, SceneRefs.h; 0: none)
//   MediaPlayerMgr.Instance.MediaPlayers.Count           MediaPlayerCount()
//   MediaPlayerMgr.Instance.MediaPlayers[i].Open(...)    Open(i, ...) and the other operations
//   MediaPlayers[i].OnReadyToPlay = ... (and the other   SetPlayerHook(i, PlayerHook, action)
//     two completion hooks)
//   MediaPlayerMgr.Instance.OrientationAction = ...      SetOrientationAction(action)
//   Engine.Application.streamingAssetsPath               (the engine's own; no port needed)
//
// A player index outside the registry fails in the layer with a System.Exception.
// A delegate handed over is called on the main thread when its event comes; one that throws is
// logged as an exception with its managed trace, and the next event still reaches it. A null
// clears the hook; a delegate of an unloaded domain is not called.
// Thread rules: main thread only (the table checks it before a member runs).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class ScriptDelegate;

// The completion hooks of a video player, as the layer names them by number.
enum class PlayerHook : int32_t { ReadyToPlay = 0, FirstFrameReady = 1, FinishPlaying = 2 };

class ServicePort {
 public:
  virtual ~ServicePort() = default;
  virtual bool HasLogCollector() = 0;
  virtual std::string UserName() = 0;
  virtual void SetUserName(const std::string& name) = 0;
  virtual int64_t WarmupVideoId() = 0;

  virtual int32_t MediaPlayerCount() = 0;
  // Shows player `index` on the display of the scene reference `transformId`.
  virtual void SetMediaPlayer(int32_t index, int64_t transformId) = 0;
  virtual void Open(int32_t index, const std::string& path, bool autoPlay) = 0;
  virtual void Play(int32_t index) = 0;
  virtual void Pause(int32_t index) = 0;
  virtual void Stop(int32_t index) = 0;
  virtual void Seek(int32_t index, double seconds) = 0;
  virtual void SetLoop(int32_t index, bool loop) = 0;
  virtual void SetVolume(int32_t index, float volume) = 0;
  virtual void SetPlayRate(int32_t index, float rate) = 0;
  virtual double GetCurrentTime(int32_t index) = 0;
  virtual bool IsPlaying(int32_t index) = 0;
  virtual void ForceDispose(int32_t index) = 0;
  // An empty action clears the hook.
  virtual void SetPlayerHook(int32_t index, PlayerHook hook, std::function<void()> action) = 0;
  virtual void SetOrientationAction(std::function<void()> action) = 0;
};

class ServiceHost {
 public:
  // Installs the port (nullptr removes it).
  static void SetPort(std::shared_ptr<ServicePort> port);

  // The native members (entries of the native member table).
  static bool HasLogCollector();
  static std::string UserName();
  static void SetUserName(const std::string& name);
  static int64_t WarmupVideoId();
  static int32_t MediaPlayerCount();
  static void SetMediaPlayer(int32_t index, int64_t transformId);
  static void Open(int32_t index, const std::string& path, bool autoPlay);
  static void Play(int32_t index);
  static void Pause(int32_t index);
  static void Stop(int32_t index);
  static void Seek(int32_t index, double seconds);
  static void SetLoop(int32_t index, bool loop);
  static void SetVolume(int32_t index, float volume);
  static void SetPlayRate(int32_t index, float rate);
  static double GetCurrentTime(int32_t index);
  static bool IsPlaying(int32_t index);
  static void ForceDispose(int32_t index);
  // `hook` is a PlayerHook number; another fails in the layer.
  static void SetPlayerHook(int32_t index, int32_t hook, ScriptDelegate action);
  static void SetOrientationAction(ScriptDelegate action);
  // The folder of the files packed with the app (videos among them); any thread.
  static std::string StreamingAssetsPath();
};

}  // namespace engine
