# Installs the Debian packages that the build, the game, the tests and the repository's tools need and that are missing.
# Sourced by play.sh and test.sh; runs apt-get (as root) only when something is missing.

kvz_packages=(
  # the build
  cmake ninja-build g++ ccache pkg-config
  # the house style's check
  clang-format
  # the game: the window, the controller and the sound (SDL), the music's soundfont, the panel's font
  qt6-base-dev libsdl2-dev libfluidsynth-dev timgm6mb-soundfont fonts-liberation
  # the songs rendered at build time and streamed by the game (libFLAC, Ogg FLAC)
  libflac-dev
  # the tests and the benchmarks
  libgtest-dev libbenchmark-dev
  # the sound effects and the songs, made at build time
  sox abcmidi
  # the high-score loader's fuzzer
  clang libclang-rt-14-dev
  # the black-box run under a virtual display; bench/measure.sh's window clock (xcb) and session bus
  xvfb xauth xdotool x11-utils libxcb1-dev libxcb-damage0-dev dbus-daemon
  # the desktop entry's and the metainfo's validators
  appstream desktop-file-utils
  # the Debian package and its check, the game on Wayland (python3 reads weston's screenshots)
  dpkg-dev lintian file weston qt6-wayland python3
  # tools/gen-music/listen.sh, the songs' preview
  fluidsynth bc
)

kvz_install_missing() {
  local missing=()
  for p in "${kvz_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
