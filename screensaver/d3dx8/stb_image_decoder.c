/* The one translation unit that compiles Debian's stb_image, restricted to
   the formats we load and fenced against hostile files. */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

/* Every allocation the decoder makes goes through this cap: a PNG whose
   compressed data expands without end fails here instead of taking the
   memory of the machine. 256 MB holds the largest accepted picture decoded
   at 16 bits per channel with room to spare. */
#define D3DX8_STB_ALLOCATION_CAP ((size_t)256 * 1024 * 1024)

/* Cleared, because the decoder reads state a file may never set (a JPEG
   scan's Huffman tables, for one): zeros make it fail where leftovers of
   earlier allocations would send it astray. */
static void* d3dx8_stb_malloc(size_t size) {
  return size > D3DX8_STB_ALLOCATION_CAP ? NULL : calloc(1, size);
}

static void* d3dx8_stb_realloc(void* block, size_t size) {
  return size > D3DX8_STB_ALLOCATION_CAP ? NULL : realloc(block, size);
}

#define STBI_MALLOC(size) d3dx8_stb_malloc(size)
#define STBI_REALLOC(block, size) d3dx8_stb_realloc(block, size)
#define STBI_FREE(block) free(block)

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

#include "screensaver/d3dx8/stb_image_decoder.h"

/* The decoder reads the block through callbacks rather than directly: it
   quietly substitutes zeros for bytes past the end of a buffer, so a
   truncated BMP or TGA would decode as a picture with a black tail. Reading
   through callbacks, every attempt to go past the end is seen and fails. */
typedef struct {
  const unsigned char* data;
  size_t size;
  size_t position;
  int overran;
} Reader;

static int readBytes(void* user, char* out, int count) {
  Reader* reader = (Reader*)user;
  size_t left = reader->size - reader->position;
  size_t n = count < 0 ? 0 : (size_t)count;
  if (left == 0) {
    reader->overran = 1;
    return 0;
  }
  if (n > left) n = left;
  memcpy(out, reader->data + reader->position, n);
  reader->position += n;
  return (int)n;
}

static void skipBytes(void* user, int count) {
  Reader* reader = (Reader*)user;
  size_t left = reader->size - reader->position;
  if (count < 0) {
    /* The decoder only skips backwards within what it has read. */
    size_t back = (size_t)(-(long long)count);
    reader->position = back > reader->position ? 0 : reader->position - back;
  } else if ((size_t)count > left) {
    reader->position = reader->size;
    reader->overran = 1;
  } else {
    reader->position += (size_t)count;
  }
}

static int atEnd(void* user) {
  Reader* reader = (Reader*)user;
  return reader->position >= reader->size;
}

static const stbi_io_callbacks kCallbacks = {readBytes, skipBytes, atEnd};

int d3dx8_stb_info(const unsigned char* data, size_t size, int* width, int* height,
                   int* channels) {
  Reader reader = {data, size, 0, 0};
  int ok = stbi_info_from_callbacks(&kCallbacks, &reader, width, height, channels);
  return ok && !reader.overran;
}

unsigned char* d3dx8_stb_load_rgba(const unsigned char* data, size_t size, int* width,
                                   int* height) {
  Reader reader = {data, size, 0, 0};
  int channels = 0;
  unsigned char* pixels = stbi_load_from_callbacks(&kCallbacks, &reader, width, height, &channels, 4);
  if (pixels != NULL && reader.overran) {
    stbi_image_free(pixels);
    return NULL;
  }
  return pixels;
}

void d3dx8_stb_free(unsigned char* pixels) { stbi_image_free(pixels); }
