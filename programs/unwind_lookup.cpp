// The static programs' unwinder looks exceptions up in the sorted table
// the linker writes (--eh-frame-hdr), not in a registered copy of the
// unwind entries. The C++ run-time's start-up of a static link registers
// that copy, and the first exception thrown (every end of file and every
// report is one) then sorts all of its entries: about four million
// instructions, sixty times a whole run on one line. The link wraps the
// two registration calls (see CMakeLists.txt) into these, which register
// nothing, so the unwinder goes straight to the linker's table.
extern "C" void __wrap___register_frame_info(const void*, void*) {}

extern "C" void* __wrap___deregister_frame_info(const void*)
{
    return nullptr;
}
