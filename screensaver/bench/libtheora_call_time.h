// Times libtheora's decoding inside the program: the benchmark is linked with
// the decoder's calls wrapped (CMakeLists.txt), so every call the clip makes
// goes through a timer first. The decoder then runs where the saver runs it,
// between the frames, with what the renderer left in the caches.
#pragma once

class LibtheoraCallTime {
public:
    // CPU seconds of the calling thread spent inside th_decode_packetin and
    // th_decode_ycbcr_out so far.
    static double seconds();
};
