// A small character scene for the gameplay tests, written as an ASE export on the shared ASE writer: the
// 21 part objects ("head" ... "shield") and "orient_right", each a small box with step position keys at the
// first frame of every animation range of the character's table (frames up to 1000), and the tagged
// collision objects "char%hit1" (hit box), "char%body1" (body point) and "char%foot1" (foot point).
//
// Engine axes (y up) are used in the description; the export's own axes are worked out here.
#ifndef CHAR_SCENE_WRITER_H
#define CHAR_SCENE_WRITER_H

#include <string>
#include <vector>

#include "tools/ase/ase_writer.h"

namespace vxtest {

struct CharacterSceneOptions {
    bool bOrientRight = true;           // write "orient_right"
    std::vector<std::string> aOmitted;  // part names left out
};

// The hit box at frame 0, engine axes: x -0.4..0.4, y 0..1.8, z -0.2..0.2. From frame 231 (the ride
// frame) on it is moved by (0.3, 0.2, 0).
inline constexpr float CHAR_SCENE_HIT_HALF_X = 0.4f;
inline constexpr float CHAR_SCENE_HIT_HALF_Z = 0.2f;
inline constexpr float CHAR_SCENE_HIT_HEIGHT = 1.8f;
// "orient_right" moves up by this much per frame number at each of its keys; the parts' own keys stay put.
inline constexpr float CHAR_SCENE_ORIENT_RISE = 0.001f;

// The first frames of the 24 animation ranges, ascending and without repeats.
std::vector<int> CharacterKeyFrames();
// The scene description; its last frame is 1000.
vxase::AseScene CharacterScene(const CharacterSceneOptions& options = {});
// The export text of CharacterScene.
std::string CharacterSceneAse(const CharacterSceneOptions& options = {});

}  // namespace vxtest

#endif
