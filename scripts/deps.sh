# Installs the Debian packages that the build, the game and the tests need and that are missing.
# Sourced by play.sh and test.sh; runs apt-get (as root) only when something is missing.

kvz_packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev libsdl2-mixer-dev libfluidsynth-dev timgm6mb-soundfont fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  sox abcmidi
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick
  appstream desktop-file-utils
  dpkg-dev lintian file weston qt6-wayland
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
