// The update screen's scene: its canvas with every named object the screen, the size prompt
// and the consent screen look up, laid out for a 1920x1080 reference canvas and drawn with the
// packaged CJK font, and the background children of the interface's pool ("ObjectPool").
// Thread rules: main thread only, inside a scene builder (the components' created hooks run
// once the whole scene exists) or with the objects made inactive first.
#pragma once

#include "engine/Camera.h"
#include "engine/GameObject.h"

namespace Tavrel {

class ResDownLoadPanel;

// Adds "ui_1068", "ui_1069", "HeiBg" and "BaiBg" to the interface's pool.
void BuildObjectPoolBackgrounds(engine::GameObject* pool);

// Makes the update screen's object "ResDownLoadPanel" (hidden: the host controller shows it)
// with its two cameras, and returns its screen component.
ResDownLoadPanel* BuildUpdateScreen();

}  // namespace Tavrel
