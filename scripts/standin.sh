# Sourced by scripts that run Velmora against the stand-in server.
#
# start_standin BINARY WORKDIR [OPTIONS...] starts the stand-in on a free
# loopback port, its output and log in WORKDIR, and waits until it answers:
# then $standin_pid is its process and $standin_server its base address.
# stop_standin ends it. Both return non-zero with a message on failure.

standin_pid=""
standin_server=""

standin_answers() {
  local address=${1#http://}
  address=${address%%/*}
  local reply=""
  exec 3<>"/dev/tcp/${address%:*}/${address##*:}" || return 1
  printf 'GET / HTTP/1.0\r\n\r\n' >&3
  IFS= read -r -t 30 reply <&3 || true
  exec 3<&- 3>&-
  [[ "$reply" == HTTP/* ]]
}

start_standin() {
  local binary=$1 work=$2
  shift 2
  # With --port 0 the stand-in takes a free port and prints its base address.
  "$binary" --port 0 "$@" >"$work/standin.out" 2>"$work/standin.log" &
  standin_pid=$!
  local server
  # The data set takes a moment to build, longer on a busy machine: the
  # limit only catches a stand-in that never answers.
  for _ in $(seq 1 1200); do
    if ! kill -0 "$standin_pid" 2>/dev/null; then
      cat "$work/standin.log" >&2
      echo "the stand-in server ended at its start" >&2
      standin_pid=""
      return 1
    fi
    server=$(head -n 1 "$work/standin.out" 2>/dev/null || true)
    if [[ -n "$server" ]] && standin_answers "$server" 2>/dev/null; then
      standin_server=$server
      return 0
    fi
    sleep 0.1
  done
  echo "the stand-in server did not answer within 120 seconds" >&2
  return 1
}

stop_standin() {
  if [[ -n "$standin_pid" ]]; then
    kill "$standin_pid" 2>/dev/null || true
    wait "$standin_pid" 2>/dev/null || true
    standin_pid=""
  fi
}
