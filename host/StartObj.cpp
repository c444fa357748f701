/*
 * Queues the main scene to load beside those already open.
 */
#include "host/StartObj.h"

#include "engine/Scene.h"

namespace Tavrel {

void StartObj::_Init() { engine::SceneManager::LoadSceneAsync(kMainScene, engine::LoadSceneMode::Additive); }

}  // namespace Tavrel
