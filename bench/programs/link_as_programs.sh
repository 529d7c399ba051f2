# Sourced by the benchmark scripts: the options and sources with which a
# tree's CMake build links the static programs, so that a benchmark's
# program linked against that tree's library starts, throws and ends as
# they do. A tree from before the unwinder's lookup change gets the
# options it had then.
# Usage: c++ ... $(program_link_args TREE) ...
program_link_args() {
    local tree=$1
    printf '%s\n' -static -Wl,--defsym=_ZN9__gnu_cxx27__verbose_terminate_handlerEv=abort \
        "-Wl,-T,$tree/programs/startup_path.ld"
    if [ -f "$tree/programs/unwind_lookup.cpp" ]; then
        printf '%s\n' -Wl,--eh-frame-hdr -Wl,--wrap=__register_frame_info \
            -Wl,--wrap=__deregister_frame_info "$tree/programs/unwind_lookup.cpp"
    fi
}
