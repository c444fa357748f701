// Copiers of the app's interface components for engine::SceneObjectCopy, so a copied object
// keeps its gradients, outlines, spacing, perspective, fade groups, timed and turning effects,
// effect camera host, extended controls, plain hit graphics and pointer relays. Each of those
// components registers them when the first one is made, so they are known whenever there is
// one to copy.
// Settings held by pointer (a gradient, a colour list) are copied, not shared, so changing
// one copy's colours leaves the original as it was. The extended controls' actions are set by
// their owners at run time and stay with the original, as run-time listeners do.
// Thread rules: main thread only.
#pragma once

namespace Tavrel {

void EnsureUiCopiers();

}  // namespace Tavrel
