/*
 * Keeps the order of root objects, the list of scenes and the loads and unloads asked for.
 * LoadSceneAsync and UnloadSceneAsync only queue an entry with its operation object in the engine
 * state. RunSceneOps later takes the whole queue, destroys or builds the scenes, and finishes each
 * operation, which runs its callbacks. The lookups by name and index pass over the persistent
 * scene and scenes that are not loaded or are being unloaded.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "EngineImpl.h"
#include "engine/Log.h"

namespace engine {

// The slot counts blanks left by Remove as places, so it matches items_ as it stands now; Close
// renumbers later.
void RootList::Add(GameObject* go) {
  slots_[go] = items_.size();
  items_.push_back(go);
}

void RootList::Remove(const GameObject* go) {
  const auto it = slots_.find(go);
  if (it == slots_.end()) return;
  // Blanked, not erased: the slots of the objects behind it stay right and nothing is shifted
  // until Close.
  items_[it->second] = nullptr;
  slots_.erase(it);
  ++holes_;
}

void RootList::Close() const {
  if (holes_ == 0) return;
  std::erase(items_, nullptr);
  // With [a, null, c] the list becomes [a, c], and c's slot goes from 2 to 1.
  for (size_t i = 0; i < items_.size(); ++i) slots_[items_[i]] = i;
  holes_ = 0;
}

const std::vector<GameObject*>& RootList::Items() const {
  Close();
  return items_;
}

void RootList::Move(GameObject* go, int index) {
  Close();
  const auto it = slots_.find(go);
  if (it == slots_.end()) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Clamped after the erase, so the highest index is the new last place: with three roots, 7
  // becomes 2.
  index = std::clamp(index, 0, static_cast<int>(items_.size()));
  items_.insert(items_.begin() + index, go);
  for (size_t i = 0; i < items_.size(); ++i) slots_[items_[i]] = i;
}

std::vector<GameObject*> Scene::RootObjects() const {
  // A copy, so a caller may create or destroy roots while walking it.
  std::vector<GameObject*> out;
  const std::vector<GameObject*>& roots = roots_.Items();
  out.reserve(roots.size());
  for (GameObject* go : roots)
    if (!go->IsDestroying()) out.push_back(go);
  return out;
}

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> action) {
  if (!action) return;
  if (done_) {
    action(*this);
  } else {
    completed_.push_back(std::move(action));
  }
}

void AsyncOperation::Finish(std::string error) {
  done_ = true;
  error_ = std::move(error);
  // Moved out before the calls: done_ is already set, so a callback that calls OnCompleted runs
  // its action at once and does not grow the list being walked.
  auto actions = std::move(completed_);
  completed_.clear();
  for (auto& a : actions) {
    // Caught per callback, so one that throws a std::exception does not keep the rest from
    // running.
    try {
      a(*this);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("scene operation completion failed: ") + e.what());
    }
  }
}

void SceneManager::Register(std::string name, Builder builder) { CurrentState().builders[std::move(name)] = std::move(builder); }

bool SceneManager::IsRegistered(std::string_view name) { return CurrentState().builders.count(std::string(name)) > 0; }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  CurrentState().sceneOps.push_back({true, std::string(name), mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  CurrentState().sceneOps.push_back({false, std::string(name), LoadSceneMode::Additive, op});
  return op;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (auto& scene : CurrentState().scenes) {
    if (scene.get() == CurrentState().persistentScene) continue;
    if (scene->name_ == name && scene->loaded_ && !scene->unloading_) return scene.get();
  }
  return nullptr;
}

Scene* SceneManager::ActiveScene() { return CurrentState().activeScene; }

void SceneManager::SetActiveScene(Scene* scene) {
  // A null or not yet loaded scene is ignored and the active scene stays as it was.
  if (scene && scene->loaded_) CurrentState().activeScene = scene;
}

int SceneManager::SceneCount() {
  int n = 0;
  for (auto& scene : CurrentState().scenes)
    if (scene.get() != CurrentState().persistentScene && scene->loaded_ && !scene->unloading_) ++n;
  return n;
}

Scene* SceneManager::GetSceneAt(int index) {
  for (auto& scene : CurrentState().scenes) {
    if (scene.get() == CurrentState().persistentScene || !scene->loaded_ || scene->unloading_) continue;
    // Only scenes that pass the test above use up the index; a negative one moves away from 0 and
    // ends in nullptr.
    if (index-- == 0) return scene.get();
  }
  return nullptr;
}

// Scene operations asked for in one frame run at the start of the next, in the order asked.
void Engine::Impl::RunSceneOps() {
  if (sceneOps.empty()) return;
  // Taken out first, so an operation queued by a builder or a callback waits for the next call.
  auto ops = std::move(sceneOps);
  sceneOps.clear();
  auto unload = [&](Scene* scene) {
    // Set before the objects go, so GetSceneByName no longer finds the scene from code that runs
    // during their destruction.
    scene->unloading_ = true;
    // Every root, also those already marked for destruction: the queue would reach them only
    // after their scene is gone.
    for (GameObject* root : std::vector<GameObject*>(scene->roots_.Items())) DestroyNow(*root);
    scene->loaded_ = false;
    if (activeScene == scene) activeScene = nullptr;
    // Copied because the erase below destroys the scene, and the log line still needs the name.
    const std::string name = scene->name_;
    scenes.erase(std::remove_if(scenes.begin(), scenes.end(), [&](const std::unique_ptr<Scene>& s) { return s.get() == scene; }),
                 scenes.end());
    if (!activeScene) {
      // The loop has no break, so the last scene in the list becomes the active one.
      for (auto& s : scenes)
        if (s.get() != persistentScene) activeScene = s.get();
    }
    Debug::Log("scene \"" + name + "\" unloaded at frame " + std::to_string(frameCount) + ", time " +
               std::to_string(NanosToSeconds(timeNanos)) + " s");
  };
  for (auto& op : ops) {
    if (!op.load) {
      Scene* scene = SceneManager::GetSceneByName(op.name);
      if (!scene) {
        Debug::LogWarning("scene \"" + op.name + "\" cannot be unloaded: it is not loaded");
        op.op->Finish("scene not loaded");
        continue;
      }
      unload(scene);
      op.op->Finish();
      continue;
    }
    auto builder = builders.find(op.name);
    if (builder == builders.end()) {
      Debug::LogError("scene \"" + op.name + "\" cannot be loaded: no scene of that name is registered");
      op.op->Finish("scene not registered");
      continue;
    }
    if (op.mode == LoadSceneMode::Single) {
      // Gathered first because unload erases from scenes. The builder was looked up before, so an
      // unregistered name leaves the loaded scenes alone.
      std::vector<Scene*> others;
      for (auto& s : scenes)
        if (s.get() != persistentScene) others.push_back(s.get());
      for (Scene* s : others) unload(s);
    }
    auto owned = std::unique_ptr<Scene>(new Scene(op.name));
    Scene* scene = owned.get();
    scenes.push_back(std::move(owned));
    scene->building_ = true;
    Scene* previousBuilding = buildingScene;
    buildingScene = scene;
    try {
      builder->second(*scene);
    } catch (const std::exception& e) {
      Debug::LogError("scene \"" + op.name + "\" failed to build: " + e.what());
    }
    buildingScene = previousBuilding;
    scene->building_ = false;
    // Also reached after a build that threw a std::exception: the scene then counts as loaded with
    // the objects it has.
    scene->loaded_ = true;
    if (!activeScene || op.mode == LoadSceneMode::Single) activeScene = scene;
    // Created and enabled hooks of the new objects, once the whole scene exists.
    for (GameObject* root : scene->RootObjects()) ActivateHierarchy(*root);
    Debug::Log("scene \"" + op.name + "\" loaded at frame " + std::to_string(frameCount));
    op.op->Finish();
  }
}

}  // namespace engine
