#!/bin/sh
# Installs the Debian packages that are missing, then configures and builds.
#   setup.sh          everything the tests need: every build tree
#   setup.sh --linux  only what the Linux program needs: its own tree
set -eu
cd "$(dirname "$0")/.."

# The packages that a field of debian/control names, without versions and
# substitutions. debhelper-compat is debhelper's, which only the package's
# checks need (below).
control() {
  awk -v field="$1" '/^[^ \t]/ { on = index($0, field ":") == 1; if (on) sub("^[^:]*:", "") } on' debian/control |
    tr ',' '\n' | sed 's/([^)]*)//; s/[[:space:]]//g' | grep -v -e '^$' -e '^\$' -e '^debhelper-compat$'
}
# The Linux program: what the Debian package builds it with, and what it
# needs to run: Qt's X11 and Wayland platform plugins, which no library
# that the program links names, and the faces
packages="g++ $(control Build-Depends) $(control Depends) $(control Recommends)"
# Hardened with the distribution's flags (dpkg-buildflags), timed by the commit
packages="$packages dpkg-dev git"
presets="linux"
testing=OFF
if [ "${1:-}" != "--linux" ]; then
  # Its tests
  packages="$packages libgtest-dev libxtst-dev xvfb xauth"
  # A face without Cyrillic that fontconfig prefers under Chinese and
  # Japanese locales, as many desktops have it
  packages="$packages fonts-droid-fallback"
  # The desktops they run on beside a bare server; sway, and xhost that
  # lets the tests into its Xwayland, without what sway recommends
  packages="$packages openbox weston xwayland"
  lean="sway x11-xserver-utils"
  # The Linux program natively under sway: its pixels through screencopy;
  # the suite's own virtual keyboard's keymap
  lean="$lean grim"
  # KDE's desktop: KWin on its virtual backend, with its Xwayland and its
  # default title bar (Breeze), and the description of KWin's fake-input
  # protocol, which the driver speaks there
  lean="$lean kwin-wayland kwin-style-breeze plasma-wayland-protocols"
  packages="$packages libxkbcommon-dev"
  # Windows builds (32-bit product, 64-bit twin), their checks, and Wine:
  # the 64-bit one natively, the 32-bit one under qemu (tests/wine/i386_run.sh)
  packages="$packages g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 python3-pefile"
  packages="$packages wine wine64 fonts-wine qemu-user-static wine32:i386 wine32-preloader:i386"
  # Installing and packaging (the Debian source package), and their checks
  packages="$packages zlib1g-dev desktop-file-utils appstream lintian file build-essential"
  lean="$lean debhelper"
  # A minimal Debian 12 root that the .deb is installed into; its root
  # mode needs nothing that it recommends
  lean="$lean mmdebstrap"
  # The release's checks: hardening-check, and diffoscope to show what
  # differs between two builds; without what they recommend, which is a lot
  lean="$lean devscripts diffoscope-minimal"
  # The screen reader as a player hears the window: Orca, speech-dispatcher
  # with espeak-ng, and the accessibility bus on a private session bus;
  # without what they recommend
  lean="$lean orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng at-spi2-core"
  lean="$lean dbus-daemon libglib2.0-bin"
  # The desktop's colour schemes, told through the real Settings portal:
  # its GNOME and GTK backends over GNOME's dconf settings, both of which a
  # GNOME session runs, its KDE backend over kdeglobals, and Breeze's
  # schemes; without what they recommend
  lean="$lean xdg-desktop-portal xdg-desktop-portal-gnome xdg-desktop-portal-gtk xdg-desktop-portal-kde"
  lean="$lean dconf-service dconf-gsettings-backend"
  lean="$lean kde-style-breeze"
  # GNOME's shell, headless, as a desktop of the suite's; its driver asks
  # it over D-Bus through GIO; without what the shell recommends, which is
  # a whole desktop
  lean="$lean gnome-shell libglib2.0-dev"
  # Memory checks and fuzzing
  packages="$packages valgrind clang libclang-rt-14-dev"
  presets="linux win32 win64 asan fuzz"
  testing=ON
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing() {
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$p"
  done
}
missing=$(missing $packages)
missing_lean=$(missing ${lean:-})
if [ -n "$missing$missing_lean" ]; then
  case "$missing" in
    *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386 ;;
  esac
  echo "Installing:$missing$missing_lean"
  $sudo apt-get update
  [ -z "$missing" ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
  [ -z "$missing_lean" ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing_lean
fi

for preset in $presets; do
  if [ "$preset" = linux ]; then
    cmake --preset linux -DBUILD_TESTING=$testing -DTSV_BENCH=$testing
  else
    cmake --preset "$preset"
  fi
  cmake --build --preset "$preset"
done
