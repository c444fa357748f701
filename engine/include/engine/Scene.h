// Scenes: registered by name with a builder that creates their objects; loaded additively
// or alone, asynchronously (the load completes at the start of the next frame), and
// unloaded asynchronously while the other scenes stay alive.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class Engine;

// A scene's root objects in order. Removing one leaves a hole that a later read closes, so a
// layer destroying roots by the hundred thousand costs time in proportion, not in its square.
class RootList {
 public:
  void Add(GameObject* go);
  void Remove(const GameObject* go);
  // The roots in order, without holes.
  const std::vector<GameObject*>& Items() const;
  // Puts `go` at `index` among the roots (clamped); nothing when it is none of them.
  void Move(GameObject* go, int index);

 private:
  void Close() const;
  mutable std::vector<GameObject*> items_;  // null where a root was removed
  mutable std::unordered_map<const GameObject*, size_t> slots_;
  mutable size_t holes_ = 0;
};

class Scene {
 public:
  const std::string& Name() const { return name_; }
  bool IsLoaded() const { return loaded_; }
  // True while its builder runs; created and enabled hooks wait for the build's end.
  bool IsBuilding() const { return building_; }
  // Root objects in creation order (objects being destroyed excluded).
  std::vector<GameObject*> RootObjects() const;

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  explicit Scene(std::string name) : name_(std::move(name)) {}
  std::string name_;
  bool loaded_ = false;
  bool building_ = false;
  bool unloading_ = false;
  RootList roots_;
};

enum class LoadSceneMode { Single, Additive };

// The progress of a scene load or unload.
class AsyncOperation {
 public:
  bool IsDone() const { return done_; }
  float Progress() const { return done_ ? 1.0f : 0.0f; }
  // Called once when done (at once when it is done already).
  void OnCompleted(std::function<void(AsyncOperation&)> action);
  // Set when the operation could not run (unknown scene, scene not loaded).
  const std::string& Error() const { return error_; }

 private:
  friend class SceneManager;
  friend class Engine;
  void Finish(std::string error = {});
  bool done_ = false;
  std::string error_;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  // The builder creates the scene's objects; their created and enabled hooks run after it.
  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  // A loaded scene by name; null when it is not loaded.
  static Scene* GetSceneByName(std::string_view name);
  static Scene* ActiveScene();
  static void SetActiveScene(Scene* scene);
  static int SceneCount();  // loaded scenes
  static Scene* GetSceneAt(int index);
};

}  // namespace engine
