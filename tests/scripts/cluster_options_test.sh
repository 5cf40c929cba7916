#!/usr/bin/env bash
# scripts/cluster options prints what each node runs with, the state
# transfer's TLS of its option file included, and makes nothing.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)

failed=0 passed=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what"; failed=$((failed + 1)); fi
}

base=$(mktemp -d /tmp/vt-clusteropts.XXXXXX)
trap 'rm -rf "$base"' EXIT
out=$(VANTORO_CLUSTER_DIR="$base/cluster" "$here/scripts/cluster" options)
check "options answers" test $? -eq 0

for n in 1 2 3; do
  dir="$base/cluster/node$n"
  # The node's own block: from its name to the next node's or the end.
  block=$(printf '%s\n' "$out" | awk -v node="node$n:" '$0 == node {on = 1; next} /^[^ ]/ {on = 0} on')
  check "node$n: its replication over TLS" grep -qF "socket.ssl_cert=$dir/vantoro-db-server.pem" <<<"$block"
  check "node$n: its option file" grep -qxF "  --defaults-file=$dir/node.cnf:" <<<"$block"
  check "node$n: the [sst] group" grep -qxF "    [sst]" <<<"$block"
  for line in "tca=$dir/vantoro-db-ca.pem" "tcert=$dir/vantoro-db-server.pem" "tkey=$dir/vantoro-db-server.key" \
              "ssl-mode=VERIFY_CA"; do
    check "node$n: $line" grep -qxF "    $line" <<<"$block"
  done
done
check "options makes no folder" test ! -e "$base/cluster"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
