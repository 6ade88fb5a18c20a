// The seven scenes, in the order main plays them. Each runs its own frames
// and returns when its time is up; each may run only once per process (its
// vertex tables are converted in place and its statics keep their values).
// The sources are in scenes/, named by what the scene shows.
#pragma once

void scene7();  // scenes/particles:    500 particles: cloud, sphere, cube
void scene1();  // scenes/crystal:      a lit crystal over noise
void scene2();  // scenes/model:        a lit extruded model with a depth buffer
void scene3();  // scenes/tunnel:       a textured tunnel
void scene4();  // scenes/lava_room:    a lava-textured room around a reflective star
void scene5();  // scenes/star_sprites: three additive star sprites over a background image
void scene6();  // scenes/zoom_trail:   a depth-cued wireframe cube over a zooming trail
