#!/usr/bin/env bash
# Installs the build tree into a scratch prefix, then builds and runs a
# small consumer against it, once through the CMake package and through
# pkg-config both with program_main and with a main of its own. The
# consumer names no C++ standard either way: the typed interface's C++20
# must come from the package.
set -euo pipefail
build_dir=$1
source_dir=$2
compiler=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
for file in bin/zentra bin/zentra2 include/iolib.h include/zentra/io.h include/zentra/format.h \
            include/zentra/format_rules.h lib/libiolib.a \
            lib/cmake/zentra/zentraConfig.cmake lib/pkgconfig/iolib.pc \
            share/man/man1/zentra.1 share/man/man1/zentra2.1 share/man/man3/iolib.3 \
            share/doc/zentra/examples/table.cpp share/doc/zentra/examples/reprompt.cpp \
            share/doc/zentra/examples/sum_numbers.cpp share/doc/zentra/examples/report_file.cpp; do
    [ -e "$scratch/prefix/$file" ] || { echo "missing from the installed tree: $file"; exit 1; }
done

expected=$(printf 'sum:  42\r\n')
check() {
    local program=$1
    set +e
    actual=$("$program" </dev/null)
    status=$?
    set -e
    [ "$actual" = "$expected" ] || { echo "unexpected output from $program"; printf '%s' "$actual" | od -c; exit 1; }
    [ "$status" = 3 ] || { echo "unexpected status $status from $program"; exit 1; }
}

example="$scratch/prefix/share/doc/zentra/examples/table.cpp"
cmake -S "$source_dir/tests/install/consumer" -B "$scratch/consumer" -G Ninja \
      -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$scratch/prefix" -DEXAMPLE="$example" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
check "$scratch/consumer/consumer"
check "$scratch/consumer/typed_consumer"
# The installed example through the CMake package and through pkg-config:
# the same table, from the typed interface over the installed headers.
table=$("$scratch/consumer/example" </dev/null)

# pkg-config must find the tree from where it was installed, with no
# variable overridden.
export PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig"
for variable in includedir libdir; do
    place=$(pkg-config --variable=$variable iolib)
    [ -d "$place" ] || { echo "pkg-config's $variable is no directory: $place"; exit 1; }
done
[ "$(realpath "$(pkg-config --variable=includedir iolib)")" = "$(realpath "$scratch/prefix/include")" ] ||
    { echo "pkg-config gives a wrong include path: $(pkg-config --cflags iolib)"; exit 1; }
[ "$(realpath "$(pkg-config --variable=libdir iolib)")" = "$(realpath "$scratch/prefix/lib")" ] ||
    { echo "pkg-config gives a wrong library path: $(pkg-config --libs iolib)"; exit 1; }
for source in main.cpp own_main.cpp typed.cpp; do
    "$compiler" "$source_dir/tests/install/consumer/$source" -o "$scratch/pc_consumer" \
        $(pkg-config --cflags --libs iolib)
    check "$scratch/pc_consumer"
done
"$compiler" "$example" -o "$scratch/pc_example" $(pkg-config --cflags --libs iolib)
[ "$("$scratch/pc_example" </dev/null)" = "$table" ] || { echo "the example built through pkg-config differs"; exit 1; }
case "$table" in
    *"value         E12.4"*".1235E-03"*) ;;
    *) echo "unexpected table from the installed example"; printf '%s' "$table" | od -c | head; exit 1 ;;
esac
echo "installed tree works"
