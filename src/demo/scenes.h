// The seven scenes, in the order main plays them: scene7, scene1, scene2,
// scene3, scene4, scene5, scene6. Each runs its own frames and returns when
// its time is up; each may run only once per process (its vertex tables are
// converted in place and its statics keep their values).
#pragma once

void scene1();  // a lit crystal over noise
void scene2();  // a lit extruded model with a depth buffer
void scene3();  // a textured tunnel
void scene4();  // a lava-textured room around a reflective star
void scene5();  // three additive star sprites over a background image
void scene6();  // a depth-cued wireframe cube over a zooming trail
void scene7();  // 500 particles: cloud, sphere, cube
