// The files the demo reads from data/ below the working directory, and what
// each must be for the program to use it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "demo/screen.h"

namespace demo {

// How the program uses an image. The splash is copied once onto the black
// display from its top-left corner: it may be smaller than the display,
// never larger. The background is the base of every frame of its scene, so
// it must cover the whole screen: exactly the screen's size. A texture is
// read as one contiguous array of exactly its width x height texels.
enum class ImageUse { splash, background, texture };

// No image the program reads comes near this size (the largest, a
// 320 x 240 RGBA image stored without compression, is about 310 KB); a
// larger file is refused before any of it is read.
constexpr std::size_t MAX_IMAGE_FILE_BYTES = std::size_t{8} << 20;

// Reads an image file whole and checks all of it: a regular file (opening a
// FIFO would block the program), readable, at most MAX_IMAGE_FILE_BYTES, a
// PNG whose chunks run complete to their end chunk, whose header declares a
// size fit for the use (exactly width x height for a texture or the
// background, at most that for the splash, so that nothing larger is ever
// decoded), and whose image data decodes completely without error. The
// decoding says nothing on stderr. Returns true with bytes holding the
// file's contents, or false with why set ("is not a regular file", "is
// 512x512, the texture must be 256x256", "is a damaged PNG image (IDAT: CRC
// error)", ...). The start-up check and every load of an image use it, so a
// load decodes the very bytes that passed.
bool read_image_file(const char* path, ImageUse use, int width, int height,
                     std::vector<unsigned char>& bytes, std::string& why);

// Every file the sequence will read, checked at start-up: each image as
// read_image_file says; the soundtrack present and readable, a regular file.
// A missing soundtrack is no problem (the run is silent, as without an audio
// device); a soundtrack that is there but cannot be read is. Returns one
// line "demo: <path>: <why>" for each problem found, in the order the
// sequence reads the files.
std::string data_file_problems();

}  // namespace demo
