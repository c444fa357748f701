/*
 * Plays keyframed clips on a tree of game objects. A clip is a list of tracks, each a path plus a
 * function that owns its sorted keys and applies their value at a given time. The animator keeps
 * which clip is current, its time and whether it is playing; Update advances the time and has the
 * clip sample the whole tree. Keys are sorted and empty lists refused when a track is added, and
 * the lookup functions rely on both.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Stable, so keys with equal times stay in the order they were given.
template <class V>
void SortKeys(std::vector<std::pair<float, V>>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// The value of the last key at or before `t` (the first key's before it).
template <class V>
const V& StepValue(const std::vector<std::pair<float, V>>& keys, float t) {
  // Needs at least one key. Of several keys at the same time the last one wins.
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].first <= t) ++i;
  return keys[i].second;
}

// Linear between keys and constant outside them; needs at least one key. Two keys at one time make
// a jump: (0, 0), (1, 5), (1, 9) gives 5 at t = 1 and 9 just after.
float Blend(const std::vector<std::pair<float, float>>& keys, float t) {
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const auto& [t0, v0] = keys[i];
    const auto& [t1, v1] = keys[i + 1];
    if (t <= t1) return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
  }
  return keys.back().second;
}

}  // namespace

void AnimationClip::AddActiveTrack(std::string path, std::vector<std::pair<float, bool>> keys) {
  if (keys.empty()) return;
  SortKeys(keys);
  tracks_.push_back({std::move(path), [keys = std::move(keys)](GameObject& go, float t) { go.SetActive(StepValue(keys, t)); }});
}

// Text can't be blended, so each string holds until the next key's time. Objects without a Text
// are skipped.
void AnimationClip::AddTextTrack(std::string path, std::vector<std::pair<float, std::string>> keys) {
  if (keys.empty()) return;
  SortKeys(keys);
  tracks_.push_back({std::move(path), [keys = std::move(keys)](GameObject& go, float t) {
                       if (Text* text = go.GetComponent<Text>()) text->SetText(StepValue(keys, t));
                     }});
}

void AnimationClip::AddAlphaTrack(std::string path, std::vector<std::pair<float, float>> keys) {
  AddFloatTrack(std::move(path), std::move(keys), [](GameObject& go, float a) {
    if (Graphic* g = go.GetComponent<Graphic>()) {
      // Reads the current colour first so that only the alpha changes and the red, green and blue
      // set elsewhere survive.
      Color c = g->GetColor();
      c.a = a;
      g->SetColor(c);
    }
  });
}

void AnimationClip::AddFloatTrack(std::string path, std::vector<std::pair<float, float>> keys,
                                  std::function<void(GameObject&, float)> apply) {
  if (keys.empty() || !apply) return;
  SortKeys(keys);
  tracks_.push_back({std::move(path), [keys = std::move(keys), apply = std::move(apply)](GameObject& go, float t) { apply(go, Blend(keys, t)); }});
}

void AnimationClip::Sample(GameObject& root, float time) const {
  for (const Track& track : tracks_) {
    // Paths are looked up at every sample, so objects may be added or renamed while a clip plays;
    // a track whose object isn't found does nothing. An empty path means the root itself.
    Transform* t = track.path.empty() ? &root.GetTransform() : root.GetTransform().Find(track.path);
    if (t) track.apply(t->GetGameObject(), time);
  }
}

void Animator::AddClip(AnimationClip clip) {
  clips_.push_back(std::move(clip));
  // The first clip becomes the current one, but adding it doesn't start playback.
  if (current_ < 0) current_ = 0;
}

// normalizedTime is a share of the length: 0.5 in a 2 s clip starts at 1 s. The first clip of that
// name is used and shown at once, without waiting for Update. An unknown name leaves the current
// playback as it was.
bool Animator::Play(const std::string& name, float normalizedTime) {
  for (size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].name != name) continue;
    current_ = static_cast<int>(i);
    time_ = clips_[i].length * normalizedTime;
    playing_ = true;
    clips_[i].Sample(GetGameObject(), time_);
    return true;
  }
  Debug::LogWarning("animator of \"" + ObjectName() + "\" has no clip \"" + name + "\"");
  return false;
}

// Points into clips_, so don't keep it across AddClip, which may move the clips.
const AnimationClip* Animator::CurrentClip() const {
  return current_ >= 0 && current_ < static_cast<int>(clips_.size()) ? &clips_[static_cast<size_t>(current_)] : nullptr;
}

// Enabling starts over with the first clip; it doesn't resume what played before.
void Animator::OnEnable() {
  if (clips_.empty()) return;
  current_ = 0;
  time_ = 0;
  playing_ = true;
  clips_.front().Sample(GetGameObject(), 0);
}

void Animator::Update() {
  const AnimationClip* clip = CurrentClip();
  if (!playing_ || !clip) return;
  time_ += (unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime()) * speed;
  // Avoids fmod by zero; such a clip stays at time 0 and is still sampled each update.
  if (clip->length <= 0) {
    time_ = 0;
  } else if (clip->loop) {
    time_ = std::fmod(time_, clip->length);
    // fmod keeps the sign, which matters for a negative speed: -0.5 in a 2 s clip becomes 1.5.
    if (time_ < 0) time_ += clip->length;
  } else if (time_ >= clip->length) {
    // Pinned to the end so that the sample below still applies the final values before updates
    // stop.
    time_ = clip->length;
    playing_ = false;
  }
  clip->Sample(GetGameObject(), time_);
}

}  // namespace engine
