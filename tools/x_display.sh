# Sourced: start_x_display starts an X server of the caller's own (Xvfb, 1280x1024, no TCP, a cookie of its
# own) and exports DISPLAY and XAUTHORITY for it; stop_x_display ends it and waits until it is gone.
#
# The number comes from :600 up, far above where `xvfb-run -a` starts (99), so a server that `xvfb-run -a`
# runs, or lets go of, is never on it. Xvfb's own lock file (/tmp/.X<n>-lock) settles who gets a number:
# a server that loses it exits at once and the next number is tried, and the server counts as ready only
# once its lock names it and it answers.
#
# X_DISPLAY_LOG names a file that keeps the server's own output, with a line (time, pid) for each client
# that connects or goes. After a failure, x_display_report tells a server that is still there (so its
# client was dropped, or let go itself) from one that went away, and how it went, then shows the log's end.
#   X_DISPLAY_LOG=build/x.log start_x_display; trap 'x_display_report; stop_x_display' EXIT
x_display_pid=
x_display_auth=
x_display_log=/dev/null

start_x_display() {
  local first=${X_DISPLAY_FIRST:-600} display lock_pid
  x_display_auth=$(mktemp)
  x_display_log=${X_DISPLAY_LOG:-/dev/null}
  for display in $(seq "$first" $(( first + 99 ))); do
    [ -e "/tmp/.X$display-lock" ] && continue
    xauth -f "$x_display_auth" add ":$display" . "$(mcookie)" 2>/dev/null
    echo "== $(date '+%F %T') Xvfb :$display starting" >>"$x_display_log"
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -auth "$x_display_auth" -audit 4 >>"$x_display_log" 2>&1 &
    x_display_pid=$!
    for _ in $(seq 100); do
      kill -0 "$x_display_pid" 2>/dev/null || break
      lock_pid=$(tr -d ' ' 2>/dev/null <"/tmp/.X$display-lock" || true)
      if [ "$lock_pid" = "$x_display_pid" ] && DISPLAY=":$display" XAUTHORITY="$x_display_auth" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$display" XAUTHORITY="$x_display_auth"
        echo "== $(date '+%F %T') Xvfb :$display is up, pid $x_display_pid" >>"$x_display_log"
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

x_display_report() {
  local status=0
  [ -n "$x_display_pid" ] || return 0
  if kill -0 "$x_display_pid" 2>/dev/null; then
    if xdpyinfo >/dev/null 2>&1; then
      echo "the X server $DISPLAY (pid $x_display_pid) is still up and answers" >&2
    else
      echo "the X server $DISPLAY (pid $x_display_pid) is still running but does not answer" >&2
    fi
  else
    wait "$x_display_pid" 2>/dev/null || status=$?
    x_display_pid=
    if [ "$status" -gt 128 ]; then
      echo "the X server $DISPLAY went away: killed by SIG$(kill -l $(( status - 128 )))" >&2
    elif [ "$status" = 0 ]; then
      # Xvfb ends so on SIGTERM or SIGINT; a crash or a fatal error exits otherwise and says why in the log.
      echo "the X server $DISPLAY went away: it was told to end (SIGTERM or SIGINT), status 0" >&2
    else
      echo "the X server $DISPLAY went away: it exited with status $status" >&2
    fi
  fi
  if [ -s "$x_display_log" ]; then
    echo "the end of its log, $x_display_log:" >&2
    tail -n 20 "$x_display_log" >&2
  fi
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
