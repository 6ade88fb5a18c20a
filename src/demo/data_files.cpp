#include "demo/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Reads exactly n bytes at offset pos; false at the end of the file or on an
// error (errno says which).
bool read_at(int fd, off_t pos, unsigned char* buffer, std::size_t n)
{
    while (n > 0) {
        const ssize_t got = pread(fd, buffer, n, pos);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got == 0) {
                errno = 0;
            }
            return false;
        }
        buffer += got;
        pos += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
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

// What is wrong with the PNG in fd, or "" when it is fit for the use.
std::string png_problem(int fd, off_t size, ImageUse use, int width, int height)
{
    if (size == 0) {
        return "is empty";
    }
    // Signature, then the header chunk: length 13, "IHDR", width, height.
    unsigned char head[24];
    const std::size_t have = size < 24 ? static_cast<std::size_t>(size) : 24;
    if (!read_at(fd, 0, head, have)) {
        return errno != 0 ? std::strerror(errno) : "is truncated";
    }
    if (have < 8 || std::memcmp(head, PNG_SIGNATURE, 8) != 0) {
        return "is not a PNG image";
    }
    if (have < 24) {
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
    char why[128];
    if (use == ImageUse::texture && (w != need_w || h != need_h)) {
        std::snprintf(why, sizeof why, "is %lux%lu, the texture must be %dx%d",
                      static_cast<unsigned long>(w), static_cast<unsigned long>(h), width, height);
        return why;
    }
    if (use == ImageUse::screen && (w > need_w || h > need_h)) {
        std::snprintf(why, sizeof why, "is %lux%lu, larger than the %dx%d screen",
                      static_cast<unsigned long>(w), static_cast<unsigned long>(h), width, height);
        return why;
    }

    // Chunk by chunk (length, type, data, CRC) to the end chunk: a file cut
    // short anywhere is found here, not half-way through decoding it.
    off_t pos = 8;
    for (;;) {
        unsigned char chunk[8];
        if (size - pos < 12) {
            return "is truncated";
        }
        if (!read_at(fd, pos, chunk, 8)) {
            return errno != 0 ? std::strerror(errno) : "is truncated";
        }
        const uint32_t length = big_endian32(chunk);
        if (length > 0x7fffffffu) {
            return "is not a PNG image";
        }
        if (static_cast<uint64_t>(size - pos) < uint64_t{12} + length) {
            return "is truncated";
        }
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) {
            return "";
        }
        pos += static_cast<off_t>(12 + uint64_t{length});
    }
}

}  // namespace

int open_image_file(const char* path, ImageUse use, int width, int height, std::string& why)
{
    off_t size = 0;
    const int fd = open_regular(path, why, size);
    if (fd < 0) {
        return -1;
    }
    why = png_problem(fd, size, use, width, height);
    if (!why.empty()) {
        close(fd);
        return -1;
    }
    return fd;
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
        {"data/splash.png", ImageUse::screen, SCREEN_WIDTH, SCREEN_HEIGHT},
        {"data/tunnel.png", ImageUse::texture, 128, 128},
        {"data/lava.png", ImageUse::texture, 256, 256},
        {"data/star.png", ImageUse::texture, 256, 256},
        {"data/background.png", ImageUse::screen, SCREEN_WIDTH, SCREEN_HEIGHT},
    };
    std::string problems;
    auto report = [&problems](const char* path, const std::string& why) {
        problems += "demo: ";
        problems += path;
        problems += ": ";
        problems += why;
        problems += "\n";
    };
    for (const Image& image : images) {
        std::string why;
        const int fd = open_image_file(image.path, image.use, image.width, image.height, why);
        if (fd < 0) {
            report(image.path, why);
        } else {
            close(fd);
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
