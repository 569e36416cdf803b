# Sourced by the build scripts (with `here` set to the source root): compiles
# through ccache when it is installed, so that a second build of the same
# sources (another clone, another build folder, the next CI run) takes the
# objects from the cache. Paths under the source root are hashed relative to
# it. Sets `compiler_cache_args`, the cmake arguments that turn it on.
compiler_cache_args=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"
  compiler_cache_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
