#!/usr/bin/env bash
# The README's "LAN server" walkthrough, run on loopback so that it stays
# true: a Firebird server of its own (own root folder, security database and
# SYSDBA password, as the tests start it), then only holmsale-server's
# commands: init, two account sets, a cloud key, the service; then what a
# workstation reads: the data folder from the service, the account sets and
# the cloud customer's list over TCP. Exits non-zero at the first step that
# does not come out as the README says.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${HOLM_SKIP_BUILD:-}" = 1 ] || { scripts/install-deps.sh >/dev/null; scripts/build.sh >/dev/null; }

server=${HOLM_SERVER_BINARY:-build/src/server/holmsale-server}
engine=/usr/lib/x86_64-linux-gnu/firebird/3.0
work=$(mktemp -d)
fbpid=""; svcpid=""
# Stops a child: SIGTERM, then SIGKILL after ten seconds.
stop() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$svcpid"
  stop "$fbpid"
  rm -rf "$work"
}
trap cleanup EXIT
step() { printf '\n== %s\n' "$*"; }
fail() { echo "walkthrough failed: $*" >&2; exit 1; }
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# a loopback port nobody answers on, below the range the system hands out
# (other programs on the machine may be given one of those meanwhile)
freeport() {
  local p
  for p in $(shuf -i 20000-32000 -n 100); do
    listening "$p" || { echo "$p"; return; }
  done
  fail "no free port"
}

step "1. Firebird server (own root folder on loopback)"
root=$work/firebird
mkdir -p "$root/lock" "$work/Data"
for entry in plugins intl firebird.msg lib UDF plugins.conf; do ln -s "$engine/$entry" "$root/$entry"; done
cp /var/lib/firebird/3.0/system/security3.fdb "$root/security3.fdb"
chmod 600 "$root/security3.fdb"
fbport=$(freeport)
cat >"$root/firebird.conf" <<EOF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $fbport
SecurityDatabase = $root/security3.fdb
ServerMode = Super
EOF
export FIREBIRD=$root FIREBIRD_LOCK=$root/lock
password=walk$RANDOM$RANDOM
echo "CREATE OR ALTER USER SYSDBA PASSWORD '$password' USING PLUGIN Srp; COMMIT; EXIT;" |
  isql-fb -q -user SYSDBA "$root/security3.fdb" >/dev/null
/usr/sbin/firebird >"$work/firebird.log" 2>&1 & fbpid=$!
# wait until it listens (a loaded machine may take a while)
for _ in $(seq 600); do listening "$fbport" && break; kill -0 "$fbpid" 2>/dev/null || break; sleep 0.1; done
listening "$fbport" || { cat "$work/firebird.log" >&2; fail "the Firebird server did not start"; }

step "2. Service settings"
svcport=$(freeport)
cat >"$work/holmsale-server.ini" <<EOF
[Service]
DataDir=$work/Data/
BindAddress=127.0.0.1
Port=$svcport
FirebirdHost=127.0.0.1
FirebirdPort=$fbport
EOF
export ISC_USER=SYSDBA ISC_PASSWORD=$password
admin() { "$server" --config "$work/holmsale-server.ini" "$@"; }

step "3. The catalogue, twice"
admin init
admin init | grep -q "未作改动" || fail "a second init changed something"

step "4. Two account sets, one refused the second time"
printf '门店A密码\n门店A密码\n' | admin add 门店A --note 主店
printf '门店B密码\n门店B密码\n' | admin add 门店B --note 分店
if printf 'x\nx\n' | admin add 门店A 2>"$work/err"; then fail "the same account set was added twice"; fi
grep -q "已存在" "$work/err" || fail "no refusal for the second 门店A"
admin list
[ "$(admin list | wc -l)" = 2 ] || fail "list does not show two account sets"

step "5. A cloud customer's key for 门店B"
key=$(echo "$password" | admin cloud-key add 7 127.0.0.1 门店B | tail -n 1)
echo "$key"
admin cloud-key list

step "6. The service"
"$server" --config "$work/holmsale-server.ini" >"$work/service.log" 2>&1 & svcpid=$!
for _ in $(seq 300); do grep -q "服务已启动" "$work/service.log" && break; sleep 0.1; done
grep -q "服务已启动" "$work/service.log" || { cat "$work/service.log" >&2; fail "the service did not start"; }
exec 3<>"/dev/tcp/127.0.0.1/$svcport"
printf 'dir\r\n' >&3
IFS= read -r -t 5 dir <&3 || true
exec 3>&-
dir=${dir%$'\r'}
echo "dir -> $dir"
[ "$dir" = "$work/Data/" ] || fail "the service answered \"$dir\" to dir"

step "7. What workstations read over TCP"
for shop in 门店A 门店B; do
  company=$(echo "SET HEADING OFF; SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE='admin';" |
    isql-fb -q -user SYSDBA -password "$password" "127.0.0.1/$fbport:$dir$shop.FDB" | tr -d '[:space:]')
  [ "$company" = 1 ] || fail "$shop has no administrator to log in as"
  echo "$shop: 可登录（admin）"
done
cloud=$(echo "SET HEADING OFF; SELECT a.DBNAME FROM MutilDBTable a, ZlCustom b WHERE a.UID=b.iID AND b.UKEY='$key';" |
  isql-fb -q -user SYSDBA -password "$password" "127.0.0.1/$fbport:${dir}Mutildb.FDB" | tr -d '[:space:]')
[ "$cloud" = 门店B ] || fail "the cloud key lists \"$cloud\""
echo "云端密匙 -> $cloud"

step "walkthrough passed"
