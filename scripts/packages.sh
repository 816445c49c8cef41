# The Debian packages KORVANE needs; sourced by ./start and ./test, not run.
#
# BUILD_PACKAGES build the programs; TEST_PACKAGES are what the tests and
# benchmarks need on top: GoogleTest and Google Benchmark, tmux for the
# end-to-end tests, xterm, Xvfb, xwd (x11-apps), xdotool and fonts for the
# sixel picture check, python3, nec2c for the NEC-2 comparison, clang with its
# runtime libraries for the fuzzers and the engine's clang build, and the
# aarch64 C and C++ headers for the engine's aarch64 syntax check.
BUILD_PACKAGES=(g++ cmake make libpng-dev libsleef-dev libnlopt-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev tmux xterm xvfb x11-apps xdotool
    xfonts-base python3 nec2c clang libclang-rt-14-dev
    libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross)

# install_missing PACKAGE...: installs those not installed yet, with apt-get
# as root or through sudo; otherwise names them and fails.
install_missing() {
    local need=() pkg
    if ! command -v dpkg >/dev/null 2>&1; then
        echo "No dpkg here: make sure these (Debian names) or their equivalents are installed:"
        echo "  $*"
        return 0
    fi
    for pkg in "$@"; do
        dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
    done
    [ ${#need[@]} -eq 0 ] && return 0
    local run=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            run=(sudo)
        else
            echo "These packages are missing: ${need[*]}" >&2
            echo "Install them as root:  apt-get install ${need[*]}" >&2
            return 1
        fi
    fi
    echo "Installing: ${need[*]}"
    "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update &&
        "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${need[@]}" || {
        echo "Could not install: ${need[*]}" >&2
        return 1
    }
}

# Parallel build jobs: JOBS, else one per processor.
build_jobs() {
    echo "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
}
