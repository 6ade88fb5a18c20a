// The files the demo reads from data/ below the working directory, and what
// each must be for the program to use it.
#pragma once

#include <string>

#include "demo/screen.h"

namespace demo {

// How the program uses an image. A screen (the splash, the background) is
// copied onto the display from its top-left corner: it may be smaller than
// the display, never larger. A texture is read as one contiguous array of
// exactly its width x height texels.
enum class ImageUse { screen, texture };

// Inspects an image file without decoding it and opens it: a regular file
// (opening a FIFO would block the program), readable, a PNG whose chunks
// run complete to their end chunk, and whose header declares a size fit
// for the use: exactly width x height for a texture, at most that for a
// screen, so that nothing larger is ever decoded. Returns the open file
// descriptor, or -1 with why set ("is not a regular file", "is 512x512, the
// texture must be 256x256", ...).
int open_image_file(const char* path, ImageUse use, int width, int height, std::string& why);

// Every file the sequence will read, checked at start-up: each image as
// open_image_file says; the soundtrack present and readable, a regular file.
// A missing soundtrack is no problem (the run is silent, as without an audio
// device); a soundtrack that is there but cannot be read is. Returns one
// line "demo: <path>: <why>" for each problem found, in the order the
// sequence reads the files.
std::string data_file_problems();

}  // namespace demo
