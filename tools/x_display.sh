# Sourced: start_x_display starts an X server of the caller's own (Xvfb, 1280x1024, no TCP, a cookie of its
# own) and exports DISPLAY and XAUTHORITY for it; stop_x_display ends it and waits until it is gone.
#
# The number comes from :600 up, far above where `xvfb-run -a` starts (99), so a server that `xvfb-run -a`
# runs, or lets go of, is never on it. Xvfb's own lock file (/tmp/.X<n>-lock) settles who gets a number:
# a server that loses it exits at once and the next number is tried, and the server counts as ready only
# once its lock names it and it answers.
#   start_x_display; trap stop_x_display EXIT
x_display_pid=
x_display_auth=

start_x_display() {
  local first=${X_DISPLAY_FIRST:-600} display lock_pid
  x_display_auth=$(mktemp)
  for display in $(seq "$first" $(( first + 99 ))); do
    [ -e "/tmp/.X$display-lock" ] && continue
    xauth -f "$x_display_auth" add ":$display" . "$(mcookie)" 2>/dev/null
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -auth "$x_display_auth" >/dev/null 2>&1 &
    x_display_pid=$!
    for _ in $(seq 100); do
      kill -0 "$x_display_pid" 2>/dev/null || break
      lock_pid=$(tr -d ' ' 2>/dev/null <"/tmp/.X$display-lock" || true)
      if [ "$lock_pid" = "$x_display_pid" ] && DISPLAY=":$display" XAUTHORITY="$x_display_auth" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$display" XAUTHORITY="$x_display_auth"
        return 0
      fi
      sleep 0.1
    done
    stop_x_display_server
  done
  echo "no X display free from :$first to :$(( first + 99 ))" >&2
  rm -f "$x_display_auth"
  return 1
}

stop_x_display_server() {
  [ -n "$x_display_pid" ] || return 0
  kill "$x_display_pid" 2>/dev/null || true
  wait "$x_display_pid" 2>/dev/null || true
  x_display_pid=
}

stop_x_display() {
  stop_x_display_server
  [ -z "$x_display_auth" ] || rm -f "$x_display_auth"
  x_display_auth=
}
