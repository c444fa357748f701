// The shapes of the animations that are more than a straight line from a start value to an
// end value: rotations (spherical interpolation, facing a point), shakes, punches and jumps.
//   Shake: a chain of offsets drawn from the engine's random generator when the shake is made
//     (so a seeded engine shakes the same way every run): about `vibrato` offsets a second,
//     each turned roughly half a circle from the one before (`randomness`, in degrees, widens
//     the turn), their size falling from `strength` to nothing at the end.
//   Punch: an oscillation away from the start and back, `vibrato` half-swings over the whole
//     time, shrinking to nothing at the end; swings against the punch's direction reach
//     `elasticity` (0 to 1) of the forward ones.
//   Jump: `numJumps` arcs, each rising `jumpPower` above the straight line and falling back.
// Thread rules: ShakeOffsets needs the running engine's random generator on the main thread;
// the others are pure functions.
#pragma once

#include <vector>

#include "engine/Math.h"

namespace engine {

// Shortest-path spherical interpolation; `t` outside 0..1 goes on along the same arc.
Quaternion Slerp(Quaternion a, Quaternion b, float t);
// The rotation whose forward (+z) axis points along `forward` with its up axis as near `up`
// as it can be; the identity for a zero direction.
Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});

// The offsets of a shake of `duration` seconds, ending with a zero offset. Each axis swings
// within its component of `strength`; with threeD false the z offsets stay 0.
std::vector<Vector3> ShakeOffsets(float duration, Vector3 strength, int vibrato, float randomness, bool threeD);
// The offset at share `t` (0..1) of the shake: the chain followed from zero through each offset.
Vector3 ShakeAt(const std::vector<Vector3>& offsets, float t);

// The share of the punch vector at share `t` (0..1) of the time: 0 at both ends.
float PunchWave(float t, int vibrato, float elasticity);

// The height, as a share of the jump power, at share `t` (0..1) of a run of jumps: 0 at the
// start, at the end and between jumps, 1 at the top of each.
float JumpArc(float t, int numJumps);

}  // namespace engine
