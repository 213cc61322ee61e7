#!/usr/bin/env bash
# Test fixture set-up: a fresh certificate authority and server certificates, the authority trusted in
# the given Wine prefix only, and the HTTP(S) service started in the background.
# Usage: start_service.sh WORKDIR WINEPREFIX TRUST_HELPER_EXE
set -euo pipefail
work=$1 prefix=$2 helper=$3
here=$(cd "$(dirname "$0")" && pwd)
wine=/usr/lib/wine/wine64

"$here/stop_service.sh" "$work" "$prefix" || true
rm -rf "$work/pki" "$work/info.txt"
mkdir -p "$work/pki" "$work/docroot"
cd "$work/pki"

# authority NAME: key and self-signed certificate NAME.key / NAME.pem
authority() {
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.pem" -days 2 -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
# server NAME AUTHORITY: a loopback server certificate NAME.pem signed by AUTHORITY
server() {
  openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=127.0.0.1" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' >"$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 -extfile "$1.ext" \
    -out "$1.pem" 2>/dev/null
}
authority ca "qor test authority"
authority stranger "qor stranger authority"
server trusted ca
server untrusted stranger
openssl x509 -in ca.pem -outform der -out ca.der

export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p >/dev/null 2>&1
# Wine's services start with the first program and inherit its output: keep it off the test runner's pipe.
if ! "$wine" "$helper" 'Z:'"${work//\//\\}/pki/ca.der" </dev/null >"$work/trust.log" 2>&1; then
  echo "could not trust the test authority in $prefix:" >&2
  cat "$work/trust.log" >&2
  exit 1
fi

setsid /usr/bin/python3 "$here/http_service.py" --docroot "$work/docroot" --info "$work/info.txt" \
  --cert trusted.pem --key trusted.key --untrusted-cert untrusted.pem --untrusted-key untrusted.key \
  </dev/null >"$work/service.log" 2>&1 &
echo $! >"$work/service.pid"
for _ in $(seq 100); do
  [ -f "$work/info.txt" ] && exit 0
  kill -0 "$(cat "$work/service.pid")" 2>/dev/null || break
  sleep 0.1
done
echo "the HTTP service did not start:" >&2
cat "$work/service.log" >&2
exit 1
