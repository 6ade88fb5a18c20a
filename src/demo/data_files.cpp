#include "demo/data_files.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace demo {

namespace {

const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t big_endian32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Opens path for reading without blocking on a FIFO; -1 with why set unless
// it is a readable regular file.
int open_regular(const char* path, std::string& why, off_t& size)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = st.st_size;
    return fd;
}

// Reads the whole file into bytes, but never more than one byte past the
// cap: a file that grows while it is read is still found too large. "" or
// why it could not be read.
std::string read_capped(int fd, off_t size, std::vector<unsigned char>& bytes)
{
    const std::size_t limit = MAX_IMAGE_FILE_BYTES + 1;
    const std::size_t expected = static_cast<uint64_t>(size) < limit ? static_cast<std::size_t>(size) : limit;
    bytes.resize(expected);
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() == limit) {
                break;
            }
            bytes.resize(bytes.size() + 1);  // the file has grown: look for more
        }
        const ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::strerror(errno);
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    bytes.resize(have);
    return "";
}

// What is wrong with the framing and the header of the PNG in bytes, or ""
// when it is fit for the use.
std::string png_framing_problem(const std::vector<unsigned char>& bytes, ImageUse use, int width,
                                int height)
{
    const std::size_t size = bytes.size();
    if (size == 0) {
        return "is empty";
    }
    // Signature, then the header chunk: length 13, "IHDR", width, height.
    const unsigned char* head = bytes.data();
    if (size < 8 || std::memcmp(head, PNG_SIGNATURE, 8) != 0) {
        return "is not a PNG image";
    }
    if (size < 24) {
        return "is truncated";
    }
    if (big_endian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        return "is not a PNG image";
    }
    const uint32_t w = big_endian32(head + 16);
    const uint32_t h = big_endian32(head + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) {
        return "is not a PNG image";
    }

    const uint32_t need_w = static_cast<uint32_t>(width);
    const uint32_t need_h = static_cast<uint32_t>(height);
    const unsigned long got_w = w;
    const unsigned long got_h = h;
    char why[128];
    if (use != ImageUse::splash && (w != need_w || h != need_h)) {
        std::snprintf(why, sizeof why, "is %lux%lu, the %s must be %dx%d", got_w, got_h,
                      use == ImageUse::texture ? "texture" : "background", width, height);
        return why;
    }
    if (use == ImageUse::splash && (w > need_w || h > need_h)) {
        std::snprintf(why, sizeof why, "is %lux%lu, larger than the %dx%d screen", got_w, got_h,
                      width, height);
        return why;
    }

    // Chunk by chunk (length, type, data, CRC) to the end chunk: a file cut
    // short anywhere is named so, before the decoder finds it.
    std::size_t pos = 8;
    for (;;) {
        if (size - pos < 12) {
            return "is truncated";
        }
        const uint32_t length = big_endian32(head + pos);
        if (length > 0x7fffffffu) {
            return "is not a PNG image";
        }
        if (size - pos - 12 < length) {
            return "is truncated";
        }
        if (std::memcmp(head + pos + 4, "IEND", 4) == 0) {
            return "";
        }
        pos += 12 + std::size_t{length};
    }
}

// The decoder's input and, after a failure, libpng's reason.
struct PngInput {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
    char message[128];
};

// libpng's own handlers print "libpng error: ..." and "libpng warning:
// ..." on stderr. Here an error only records its reason for the one line
// the program prints, and a warning (an ancillary chunk that libpng skips)
// is no reason to refuse an image that decodes.
void png_failed(png_structp png, png_const_charp message)
{
    PngInput* input = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(input->message, sizeof input->message, "%s", message);
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

void png_read_input(png_structp png, png_bytep out, png_size_t n)
{
    PngInput* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (n > input->size - input->pos) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, input->data + input->pos, n);
    input->pos += n;
}

// Decodes the whole image in input, every pass of every row into row (of
// row_size bytes, enough for a row of the widest image the use allows), and
// the chunks after the image data up to the end chunk. False with
// input.message set at the first error: a critical chunk's CRC, a header
// field that the colour type does not allow, an unknown critical chunk,
// missing or corrupt image data. Nothing here may own a resource across
// png_failed's longjmp but the libpng structures.
bool png_decodes(PngInput& input, unsigned char* row, std::size_t row_size)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, png_failed, png_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(input.message, sizeof input.message, "%s", std::strerror(ENOMEM));
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &input, png_read_input);
    png_read_info(png, info);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) > row_size) {
        png_error(png, "rows wider than the header allows");
    }
    const png_uint_32 rows = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < rows; ++y) {
            png_read_row(png, row, nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool read_image_file(const char* path, ImageUse use, int width, int height,
                     std::vector<unsigned char>& bytes, std::string& why)
{
    bytes.clear();
    off_t size = 0;
    const int fd = open_regular(path, why, size);
    if (fd < 0) {
        return false;
    }
    const char* const too_large = "is larger than 8 MiB, far more than an image of its size needs";
    if (static_cast<uint64_t>(size) > MAX_IMAGE_FILE_BYTES) {
        close(fd);
        why = too_large;
        return false;
    }
    why = read_capped(fd, size, bytes);
    close(fd);
    if (why.empty() && bytes.size() > MAX_IMAGE_FILE_BYTES) {
        why = too_large;  // it grew while being read
    }
    if (why.empty()) {
        why = png_framing_problem(bytes, use, width, height);
    }
    if (why.empty()) {
        // At most 8 bytes a pixel (16-bit RGBA); the header check above
        // keeps the width within width.
        std::vector<unsigned char> row(static_cast<std::size_t>(width) * 8);
        PngInput input = {bytes.data(), bytes.size(), 0, ""};
        if (!png_decodes(input, row.data(), row.size())) {
            why = std::string("is a damaged PNG image (") + input.message + ")";
        }
    }
    if (!why.empty()) {
        bytes.clear();
        return false;
    }
    return true;
}

std::string data_file_problems()
{
    struct Image {
        const char* path;
        ImageUse use;
        int width;
        int height;
    };
    // In the order the sequence reads them; the sizes are those the scenes
    // load them with.
    static const Image images[] = {
        {"data/splash.png", ImageUse::splash, SCREEN_WIDTH, SCREEN_HEIGHT},
        {"data/tunnel.png", ImageUse::texture, 128, 128},
        {"data/lava.png", ImageUse::texture, 256, 256},
        {"data/star.png", ImageUse::texture, 256, 256},
        {"data/background.png", ImageUse::background, SCREEN_WIDTH, SCREEN_HEIGHT},
    };
    std::string problems;
    auto report = [&problems](const char* path, const std::string& why) {
        problems += "demo: ";
        problems += path;
        problems += ": ";
        problems += why;
        problems += "\n";
    };
    std::vector<unsigned char> bytes;
    for (const Image& image : images) {
        std::string why;
        if (!read_image_file(image.path, image.use, image.width, image.height, bytes, why)) {
            report(image.path, why);
        }
    }

    // The soundtrack is read after the splash, by SDL_mixer. Whether it is
    // Ogg Vorbis only decoding can tell; one that cannot be decoded leaves
    // the run silent, as a missing one does.
    const char* music = "data/zelvane.ogg";
    struct stat st;
    if (stat(music, &st) == 0 || errno != ENOENT) {
        std::string why;
        off_t size = 0;
        const int fd = open_regular(music, why, size);
        if (fd < 0) {
            report(music, why);
        } else {
            close(fd);
        }
    }
    return problems;
}

}  // namespace demo
