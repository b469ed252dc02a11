#!/usr/bin/env bash
# A private Firebird server on loopback for the tests: its own root, config, security
# database and SRP user, started and stopped by PID. Nothing system-wide is touched.
#   fbserver.sh start DIR PORT PASSWORD   -> prints the PID
#   fbserver.sh restart DIR               -> starts it again on its folder and data, prints the PID
#   fbserver.sh stop DIR
set -euo pipefail
cmd=${1:?start|stop}; dir=${2:?folder}
fbhome=/usr/lib/x86_64-linux-gnu/firebird/3.0

run_server() {
  local dir=$1 port=$2 pid
  # the server keeps its own clock fourteen hours ahead, so tests can tell its time from ours
  TZ=Etc/GMT-14 /usr/sbin/firebird >>"$dir/server.log" 2>&1 &
  pid=$!
  echo "$pid" >"$dir/pid"
  for _ in $(seq 1 150); do
    # the port answering is ours only while our server lives: another server may have been given
    # a port this one had before it was stopped
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && kill -0 "$pid" 2>/dev/null; then echo "$pid"; return 0; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  echo "firebird server did not start" >&2; cat "$dir/server.log" >&2; exit 1
}

case "$cmd" in
start)
  port=${3:?port}; password=${4:?password}
  rm -rf "$dir"; mkdir -p "$dir/lock" "$dir/data"
  ln -s "$fbhome/plugins" "$dir/plugins"
  ln -s "$fbhome/intl" "$dir/intl"
  cp "$fbhome/firebird.msg" "$dir/"
  cp /etc/firebird/3.0/plugins.conf "$dir/"
  cat > "$dir/databases.conf" <<CONF
security.db = $dir/security3.fdb
{
  RemoteAccess = false
}
CONF
  cat > "$dir/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
ServerMode = Super
CONF
  export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock"
  printf "create database '%s/security3.fdb' user 'SYSDBA';\ncreate user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
    "$dir" "$password" | isql-fb -q >/dev/null
  run_server "$dir" "$port"
  ;;
restart)
  port=$(sed -n 's/^RemoteServicePort = //p' "$dir/firebird.conf")
  export FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock"
  run_server "$dir" "$port"
  ;;
stop)
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 25); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
  ;;
esac
