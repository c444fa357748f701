// A small animator for interface loops (a row of dots, a pulsing icon): named clips of tracks,
// each track setting one property of an object below the animator (by path; "" is the
// animator's own object) from keys over the clip's time. Step tracks hold each key's value
// until the next key (shown or hidden, a text); linear tracks blend between keys (alpha,
// scale, anything through a setter). Enabling the animator starts its first clip from the
// beginning; a looping clip wraps, another one stops at its end.
// Thread rules: main thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace engine {

class GameObject;

class AnimationClip {
 public:
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = true;

  // Shows or hides the object at `path`.
  void AddActiveTrack(std::string path, std::vector<std::pair<float, bool>> keys);
  // Sets the text of the UI text at `path`.
  void AddTextTrack(std::string path, std::vector<std::pair<float, std::string>> keys);
  // Sets the colour alpha of the graphic at `path`, blended between keys.
  void AddAlphaTrack(std::string path, std::vector<std::pair<float, float>> keys);
  // Any value, blended between keys, handed to `apply` with the object at `path`.
  void AddFloatTrack(std::string path, std::vector<std::pair<float, float>> keys, std::function<void(GameObject&, float)> apply);

  // Applies every track at this time of the clip to the objects under `root`.
  void Sample(GameObject& root, float time) const;

 private:
  struct Track {
    std::string path;
    std::function<void(GameObject&, float)> apply;  // given the clip time
  };
  std::vector<Track> tracks_;
};

class Animator : public Behaviour {
 public:
  float speed = 1.0f;
  bool unscaledTime = false;

  void AddClip(AnimationClip clip);
  // Plays a clip by name from a fraction of its length; false when there is none so named.
  bool Play(const std::string& name, float normalizedTime = 0.0f);
  const AnimationClip* CurrentClip() const;
  const std::vector<AnimationClip>& Clips() const { return clips_; }
  float CurrentTime() const { return time_; }
  bool IsPlaying() const { return playing_; }

  void OnEnable() override;
  void Update() override;

 private:
  std::vector<AnimationClip> clips_;
  int current_ = -1;
  float time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
