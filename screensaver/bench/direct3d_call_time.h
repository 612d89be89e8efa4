// Times the Direct3D 8 calls in which the platform does its work: drawing,
// clearing, scenes, the present, and locking the back buffer, a texture or a
// vertex buffer (which wait until what was queued before them is drawn).
// What the screen saver's steps take apart from these calls is its own work;
// the times are the window thread's CPU (platform_call_time.h).
// Over the function tables of the device and its objects while it lives;
// each table is shared by every object of its class.
#pragma once

#include <memory>
#include <vector>

class ComSlotOverride;

class Direct3DCallTime {
public:
    Direct3DCallTime();
    ~Direct3DCallTime();
    Direct3DCallTime(const Direct3DCallTime&) = delete;
    Direct3DCallTime& operator=(const Direct3DCallTime&) = delete;

    // Over an IDirect3DDevice8; false when the objects whose tables it needs
    // cannot be made.
    bool install(void* device);

    // CPU seconds spent inside the timed calls so far.
    static double seconds();
    // CPU seconds between each texture lock and its unlock, outside
    // both calls, so far: the program writing into a texture (while the saver
    // plays, only into the movie's).
    static double textureHeldSeconds();

private:
    std::vector<std::unique_ptr<ComSlotOverride>> overrides_;
};
