/* A narrow C interface to the stb_image unit, so that only one file sees its
   implementation and its macros. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Both fail when the decoder wants bytes beyond the block. */
int d3dx8_stb_info(const unsigned char* data, size_t size, int* width, int* height,
                   int* channels);
/* 8-bit R, G, B, A bytes per pixel, or null; free with d3dx8_stb_free. */
unsigned char* d3dx8_stb_load_rgba(const unsigned char* data, size_t size, int* width,
                                   int* height);
void d3dx8_stb_free(unsigned char* pixels);

#ifdef __cplusplus
}
#endif
