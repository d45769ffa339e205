# Sourced by the scripts that run the suite: while they run, a new session
# is not given a scheduling group of its own (the kernel's autogroup).
# Sway's start-up command and the wineserver each start a session of their
# own, and on this machine's kernel such a group, beside busy processes of
# another, was seen to wait tens of seconds to run at all: a start-up
# command that never got the processor, a wineserver that had waited 53 s
# to run in a 76 s scenario. With every process in one group, none did.
# The setting is the kernel's, for the whole machine, so it goes back as
# the script ends; where it cannot be changed (not root, or a read-only
# /proc), the suite runs as it is, and says so.
autogroup=/proc/sys/kernel/sched_autogroup_enabled
autogroup_was=
if [ -f "$autogroup" ] && [ "$(cat "$autogroup")" != 0 ]; then
  if (echo 0 >"$autogroup") 2>/dev/null; then
    autogroup_was=1
  else
    echo "note: cannot turn the kernel's autogroup off; on a small, busy machine a desktop or a Wine" >&2
    echo "      session may then start so late that its scenario fails" >&2
  fi
fi
restore_autogroup() {
  [ -z "$autogroup_was" ] || echo "$autogroup_was" >"$autogroup" || true
}
