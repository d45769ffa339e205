#!/bin/sh
# The release under Debian's reprotest: two releases of this commit, built
# from a clean clone, the second under every variation reprotest can apply
# here (build path, time, time zone, umask, locale, environment, home, user
# and group, file order, number of CPUs, kernel, ASLR), and their
# artefacts compared. Debian 12's reprotest calls "sudo -h localhost",
# which its sudo (1.9) refuses: -h names a remote host, for listing only.
# A sudo ahead on the PATH drops those two words. The host and domain
# names are not varied, as that variation also needs sudoers entries of
# its own. The file order is varied through disorderfs, which the build
# user runs: /dev/fuse is made open to all users, as Debian's udev rules
# make it, where it is not. Installs what it needs first; needs root or
# sudo for the user and group.
#   reprotest.sh [OUT]   OUT keeps the artefacts (build/reprotest unless
#                        given), OUT.log what reprotest said
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=""
for p in reprotest disorderfs faketime sudo; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
out=$(realpath -m "${1:-build/reprotest}")
rm -rf "$out"
mkdir -p "$(dirname "$out")"
# A clean clone of the commit, without the build trees; one time for both.
clone=$(mktemp -d)
trap 'rm -rf "$clone"' EXIT
git clone -q --no-local . "$clone/tsvetolov"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# The user that the user_group variation builds as, made if missing.
getent passwd tsvetolov-reprotest >/dev/null || $sudo useradd --system --user-group --no-create-home tsvetolov-reprotest
shim=$clone/bin
mkdir "$shim"
cat >"$shim/sudo" <<'SUDO'
#!/bin/sh
[ "${1:-}" = -h ] && [ "${2:-}" = localhost ] && shift 2
exec /usr/bin/sudo "$@"
SUDO
chmod 755 "$shim/sudo"
chmod 755 "$clone"
[ "$(stat -c %a /dev/fuse)" = 666 ] || $sudo chmod 666 /dev/fuse
status=0
PATH=$shim:$PATH reprotest --verbosity 1 --store-dir "$out" \
  --vary=+all --vary=user_group.available+=tsvetolov-reprotest:tsvetolov-reprotest --vary=-domain_host \
  -c 'scripts/release.sh release' "$clone/tsvetolov" 'release/*' -- null >"$out.log" 2>&1 || status=$?
cat "$out.log"
exit $status
