#!/usr/bin/env bash
# scripts/db on a data folder under a private folder of /tmp: the server's
# user is let through the folders that stop it, keeps what it could do
# there, and /tmp itself stays as it was (writable for every server of the
# machine); the server keeps its temporary files beside its data.
# Argument (optional): the VantoroDemo program, whose saves are run under
# the workstations' account on a company database of that server.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)

if [ "$(id -u)" -ne 0 ] || ! id mysql >/dev/null 2>&1 || ! command -v setfacl >/dev/null 2>&1; then
  echo "db script test: needs root, the mysql user and setfacl; skipped"
  exit 0
fi

failed=0 passed=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAILED: $what"; failed=$((failed + 1)); fi
}

base=$(mktemp -d /tmp/vt-dbscript.XXXXXX)   # mode 700: stops the server's user
mkdir -p "$base/shared"
chmod 704 "$base/shared"                     # others may read it, not pass
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export VANTORO_DB_DIR="$base/shared/mariadb" VANTORO_DB_PORT="$port" VANTORO_DB_BUFFER_POOL=64M VANTORO_DB_FAST=1
# The account as any server but the tests' own gives it.
unset VANTORO_DB_TEST
tmp_acl_before=$(getfacl -p /tmp 2>/dev/null)
cleanup() { "$here/scripts/db" stop >/dev/null 2>&1 || true; rm -rf "$base"; }
trap cleanup EXIT

if ! "$here/scripts/db" start; then
  echo "FAILED: the server did not start on a data folder under $base"
  tail -n 20 "$VANTORO_DB_DIR.run/mysqld.err" 2>/dev/null
  echo "0 passed, 1 failed"
  exit 1
fi

check "/tmp keeps its ACL" test "$(getfacl -p /tmp 2>/dev/null)" = "$tmp_acl_before"
check "the server's user may still write in /tmp" runuser -u mysql -- test -w /tmp
check "the private folder gives the server's user the pass right alone" \
  bash -c "getfacl -p '$base' 2>/dev/null | grep -qx 'user:mysql:--x'"
check "a folder it could read stays readable, and may be passed" \
  bash -c "getfacl -p '$base/shared' 2>/dev/null | grep -qx 'user:mysql:r-x'"
tmpdir=$("$here/scripts/db" sql -N -B -e 'SELECT @@tmpdir')
check "the server's temporary folder is its own ($tmpdir)" test "$tmpdir" = "$VANTORO_DB_DIR.tmp"
# A sort too large for memory goes through the temporary folder.
out=$("$here/scripts/db" sql -N -B -e "SET SESSION sort_buffer_size=32768, max_recursive_iterations=100000; \
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) \
  SELECT COUNT(*) FROM (SELECT i, REPEAT('x', 200) AS t FROM n ORDER BY t, i DESC) s" 2>&1)
check "a sort that spills to disk works ($out)" test "$out" = 20000

# The workstations' account on a company database: what the saves need
# (rows, per-workstation scratch tables, the stored routines), no schema
# changes, no index changes, no triggers, no dropped or new database. The
# database carries the version stamp of the company scripts, as one they
# made; the scratch tables are allowed by name once the rights are renewed.
"$here/scripts/db" sql <<'SQL'
CREATE DATABASE qorvt_rights;
CREATE TABLE qorvt_rights.traceop (sn INT NOT NULL AUTO_INCREMENT PRIMARY KEY, operation VARCHAR(45));
CREATE TABLE qorvt_rights.receipt (receiptno INT NOT NULL PRIMARY KEY, amount DECIMAL(18,3), KEY ix_amount (amount));
CREATE PROCEDURE qorvt_rights.next_no() SELECT COALESCE(MAX(receiptno), 0) + 1 FROM qorvt_rights.receipt;
CREATE TABLE qorvt_rights.schemaversion (id TINYINT NOT NULL PRIMARY KEY, version INT NOT NULL);
CREATE DATABASE qorvt_unstamped;
CREATE TABLE qorvt_unstamped.receipt (receiptno INT NOT NULL PRIMARY KEY);
SQL
"$here/scripts/db" grants >/dev/null
pwfile=$("$here/scripts/db" password-file)
cafile=$("$here/scripts/db" ca-file)
as_workstation() { # statement [database]: runs it as the program's account over TCP, verifying the server
  MYSQL_PWD=$(head -n 1 "$pwfile") mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" -u vantoro \
    --ssl-ca="$cafile" --ssl-verify-server-cert "${2:-qorvt_rights}" -N -B -e "$1" >/dev/null 2>&1
}
refused_as_workstation() { ! as_workstation "$@"; }
for allowed in "INSERT INTO receipt VALUES (1, 10.5)" "UPDATE receipt SET amount = 11 WHERE receiptno = 1" \
               "CREATE TABLE IF NOT EXISTS receipt01 LIKE receipt" "INSERT INTO receipt01 VALUES (1, 1)" \
               "DELETE FROM receipt01" "CREATE TEMPORARY TABLE t1 (x INT)" "CALL next_no()" \
               "INSERT INTO traceop (operation) VALUES ('x')" "SELECT * FROM traceop" "DELETE FROM receipt"; do
  check "the workstation account may: $allowed" as_workstation "$allowed"
done
for refused in "CREATE TRIGGER t_bd BEFORE DELETE ON receipt FOR EACH ROW SET @x = 1" \
               "DROP DATABASE qorvt_rights" "DROP TABLE receipt01" "TRUNCATE TABLE traceop" \
               "ALTER TABLE receipt ADD note VARCHAR(10)" "CREATE PROCEDURE p2() SELECT 1" \
               "DROP PROCEDURE next_no" "CREATE EVENT e1 ON SCHEDULE EVERY 1 DAY DO DELETE FROM traceop" \
               "LOCK TABLES receipt WRITE" "DROP INDEX ix_amount ON receipt" "CREATE INDEX ix2 ON receipt (amount)" \
               "CREATE DATABASE qorfake" "CREATE DATABASE krmfake" "CREATE DATABASE qorvt_rightsx" \
               "CREATE VIEW v1 AS SELECT * FROM receipt"; do
  check "the workstation account may not: $refused" refused_as_workstation "$refused"
done
check "the workstation account makes no table in a database the company scripts did not make" \
  refused_as_workstation "CREATE TABLE receipt01 LIKE receipt" qorvt_unstamped
check "no database was made by the workstation account" \
  test -z "$("$here/scripts/db" sql -N -e "SHOW DATABASES LIKE '%fake'")"
# Its grants, as the server lists them: no INDEX anywhere, CREATE only on a
# stamped company database by its name, and nothing on the test databases
# "vt_..." of a server not started for the tests.
lacks() { ! grep -qF -- "$1" <<< "$2"; }
for h in 127.0.0.1 localhost; do
  grants=$("$here/scripts/db" sql -N -B -r -e "SHOW GRANTS FOR 'vantoro'@'$h'")
  check "the workstation account ($h) holds no INDEX right" lacks 'INDEX' "$grants"
  check "the workstation account ($h) holds nothing on the test databases" lacks '`vt\_' "$grants"
  creating=$(grep -E 'CREATE( ON|,)' <<< "$grants")
  check "the workstation account ($h) holds CREATE on one database, the stamped company, by name ($creating)" \
    test "$(grep -c . <<< "$creating")-$(grep -cF 'ON `qorvt\_rights`.*' <<< "$creating")" = 1-1
done
# Its dumps read in one transaction and need no table locks.
check "the workstation account dumps a company database in one transaction" \
  bash -c "MYSQL_PWD=\$(head -n 1 '$pwfile') mariadb-dump --no-defaults --protocol=tcp -h 127.0.0.1 -P '$port' -u vantoro \
    --ssl-ca='$cafile' --ssl-verify-server-cert --single-transaction --skip-triggers --skip-routines --skip-events \
    --no-tablespaces qorvt_rights receipt traceop 2>/dev/null | grep -q 'CREATE TABLE .receipt.'"

# A company database made as scripts/run makes it, by the administrator from
# the company scripts: the workstation account adds to its audit trail and
# reads it, and neither changes nor removes a row of it, also by the ways
# round (REPLACE, ON DUPLICATE KEY UPDATE, removing the guard); the
# administrator still may. The program's own saves still work there.
"$here/scripts/operators-db" vtx >/dev/null
"$here/scripts/db" sql -e "CREATE DATABASE qorvt_trail CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"
for f in "$here"/sql/company/*.sql "$here"/sql/demo/company.sql; do "$here/scripts/db" sql qorvt_trail < "$f"; done
"$here/scripts/db" grants >/dev/null
for allowed in "INSERT INTO traceop (sn, Operation) VALUES (1, 'x'), (2, 'y')" "SELECT * FROM traceop"; do
  check "the workstation account may: $allowed (audit trail)" as_workstation "$allowed" qorvt_trail
done
for refused in "DELETE FROM traceop" "DELETE FROM traceop WHERE sn = 1" "UPDATE traceop SET details = 'z'" \
               "REPLACE INTO traceop (sn, Operation) VALUES (1, 'z')" \
               "INSERT INTO traceop (sn, Operation) VALUES (1, 'z') ON DUPLICATE KEY UPDATE Operation = 'z'" \
               "TRUNCATE TABLE traceop" "RENAME TABLE traceop TO traceop_old" \
               "DROP TRIGGER traceop_kept_on_delete" \
               "CREATE OR REPLACE TRIGGER traceop_kept_on_update BEFORE UPDATE ON traceop FOR EACH ROW SET @x = 1"; do
  check "the workstation account may not: $refused (audit trail)" refused_as_workstation "$refused" qorvt_trail
done
trail=$("$here/scripts/db" sql qorvt_trail -N -B -e "SELECT GROUP_CONCAT(sn, Operation ORDER BY sn) FROM traceop")
check "the audit trail is as the workstation account wrote it ($trail)" test "$trail" = "1x,2y"
check "the administrator may still clear the audit trail" \
  "$here/scripts/db" sql qorvt_trail -e "DELETE FROM traceop WHERE sn = 2"
# Beyond rows: in a company the scripts made the account makes a table of
# any name and shape and cannot take it away again; it changes an
# operator's level in the operators database and a company's version stamp;
# and the ledgers' triggers, which refuse it the deletion of a settled row,
# let it delete the row once it has cleared the row's marks.
for allowed in "CREATE TABLE client_made (x INT)" "INSERT INTO client_made VALUES (1)" "DELETE FROM client_made"; do
  check "the workstation account may: $allowed (a table of its own)" as_workstation "$allowed" qorvt_trail
done
for refused in "DROP TABLE client_made" "TRUNCATE TABLE client_made" "ALTER TABLE client_made ADD y INT" \
               "RENAME TABLE client_made TO client_gone"; do
  check "the workstation account may not: $refused (a table of its own)" refused_as_workstation "$refused" qorvt_trail
done
check "the table the workstation account made stays" \
  test -n "$("$here/scripts/db" sql qorvt_trail -N -e "SHOW TABLES LIKE 'client_made'")"
level=$("$here/scripts/db" sql vtx -N -B -e "SELECT userlevel FROM login WHERE userid = '0001'")
check "the workstation account raises an operator's level" \
  as_workstation "UPDATE login SET userlevel = 4 WHERE userid = '0001'" vtx
check "the operator's level is as the workstation account set it" \
  test "$("$here/scripts/db" sql vtx -N -B -e "SELECT userlevel FROM login WHERE userid = '0001'")" = 4
"$here/scripts/db" sql vtx -e "UPDATE login SET userlevel = $level WHERE userid = '0001'"
stamp=$("$here/scripts/db" sql qorvt_trail -N -B -e "SELECT version FROM schemaversion")
for version in 1 2147483647 "$stamp"; do
  check "the workstation account sets the company's version stamp to $version" \
    as_workstation "UPDATE schemaversion SET version = $version" qorvt_trail
done
"$here/scripts/db" sql qorvt_trail -e "INSERT INTO agentmove (agentid, Docno, applyx, compromise) VALUES (1, 'TM-1', 1, '9')"
check "the workstation account may not delete a settled customer-ledger row" \
  refused_as_workstation "DELETE FROM agentmove WHERE Docno = 'TM-1'" qorvt_trail
check "the workstation account clears the row's settlement marks" \
  as_workstation "UPDATE agentmove SET applyx = 0, compromise = '' WHERE Docno = 'TM-1'" qorvt_trail
check "the workstation account then deletes the row" \
  as_workstation "DELETE FROM agentmove WHERE Docno = 'TM-1'" qorvt_trail
check "the row is gone" \
  test "$("$here/scripts/db" sql qorvt_trail -N -B -e "SELECT COUNT(*) FROM agentmove WHERE Docno = 'TM-1'")" = 0

# The trail's guard names an account by user and host: the same user name
# for other hosts is another account. Set by trailadmin@localhost (through
# the socket), the guard refuses trailadmin@127.0.0.1, however many rights it
# holds, and lets its setter through.
trailpw=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
"$here/scripts/db" sql <<SQL
CREATE DATABASE qorvt_trail2 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
CREATE TABLE qorvt_trail2.traceop (sn INT NOT NULL AUTO_INCREMENT PRIMARY KEY, Operation VARCHAR(45), details VARCHAR(45));
INSERT INTO qorvt_trail2.traceop (Operation) VALUES ('a'), ('b'), ('c');
CREATE USER 'trailadmin'@'localhost' IDENTIFIED BY '$trailpw';
CREATE USER 'trailadmin'@'127.0.0.1' IDENTIFIED BY '$trailpw' REQUIRE SSL;
GRANT ALL PRIVILEGES ON qorvt_trail2.* TO 'trailadmin'@'localhost';
GRANT ALL PRIVILEGES ON qorvt_trail2.* TO 'trailadmin'@'127.0.0.1';
SQL
sock=$("$here/scripts/db" socket)
MYSQL_PWD=$trailpw mariadb --no-defaults --socket="$sock" -u trailadmin qorvt_trail2 < "$here/sql/company/12-trail.sql"
check "the same user name from another host may not delete from the trail" \
  bash -c "! MYSQL_PWD='$trailpw' mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P '$port' -u trailadmin \
    --ssl-ca='$cafile' --ssl-verify-server-cert qorvt_trail2 -e 'DELETE FROM traceop WHERE sn = 1' 2>/dev/null"
check "the same user name from another host may not change the trail" \
  bash -c "! MYSQL_PWD='$trailpw' mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P '$port' -u trailadmin \
    --ssl-ca='$cafile' --ssl-verify-server-cert qorvt_trail2 -e \"UPDATE traceop SET details = 'z'\" 2>/dev/null"
check "the account that set the guard still may" \
  env MYSQL_PWD="$trailpw" mariadb --no-defaults --socket="$sock" -u trailadmin qorvt_trail2 -e "DELETE FROM traceop WHERE sn = 3"
trail2=$("$here/scripts/db" sql qorvt_trail2 -N -B -e "SELECT GROUP_CONCAT(Operation ORDER BY sn), COUNT(details) FROM traceop")
check "the trail holds what the other host could not change ($trail2)" test "$trail2" = "$(printf 'a,b\t0')"
"$here/scripts/db" sql -e "DROP USER 'trailadmin'@'localhost', 'trailadmin'@'127.0.0.1'"

# The administrator's account of the new-company and update forms: over TLS
# only, its password owner-only beside the program's.
adminpwfile=$("$here/scripts/db" admin-password-file)
check "the administrator's password file is owner-only" test "$(stat -c %a "$adminpwfile")" = 600
check "the administrator's password file lies beside the program's" test "$(dirname "$adminpwfile")" = "$(dirname "$pwfile")"
check "the administrator's account logs in over TLS, verifying the server" \
  bash -c "MYSQL_PWD=\$(head -n 1 '$adminpwfile') mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P '$port' \
    -u vantoro_admin --ssl-ca='$cafile' --ssl-verify-server-cert -N -B -e 'CREATE DATABASE qorvt_byadmin; DROP DATABASE qorvt_byadmin' >/dev/null 2>&1"
check "the administrator's account is refused over TCP without TLS" \
  bash -c "! MYSQL_PWD=\$(head -n 1 '$adminpwfile') mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P '$port' \
    -u vantoro_admin --skip-ssl -N -B -e 'SELECT 1' >/dev/null 2>&1"
demo=${1:-}
if [ -n "$demo" ]; then
  check "the program's saves work under the workstation account" \
    env VANTORO_DB_HOST=127.0.0.1 VANTORO_DB_PORT="$port" VANTORO_DB_USER=vantoro \
    VANTORO_DB_PASSWORD="$(head -n 1 "$pwfile")" VANTORO_DB_CA="$cafile" "$demo" qorvt_trail vtx 0001
  saved=$("$here/scripts/db" sql qorvt_trail -N -B -e "SELECT COUNT(*) FROM traceop WHERE sn > 1")
  check "the saves wrote their audit rows ($saved)" test "${saved:-0}" -gt 0
  check "the saves' audit rows are kept from the workstation account too" \
    refused_as_workstation "DELETE FROM traceop WHERE sn > 1" qorvt_trail
fi

# TLS: the account is refused over TCP without it; its session is encrypted
# and the server's certificate verifies against the authority the script made
# (whose key only its owner reads) under the name 127.0.0.1 and localhost.
check "the workstation account is refused over TCP without TLS" \
  bash -c "! MYSQL_PWD=\$(head -n 1 '$pwfile') mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P '$port' -u vantoro \
    --skip-ssl -N -B -e 'SELECT 1' >/dev/null 2>&1"
cipher=$(MYSQL_PWD=$(head -n 1 "$pwfile") mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" -u vantoro \
  --ssl-ca="$cafile" --ssl-verify-server-cert -N -B -e "SHOW SESSION STATUS LIKE 'Ssl_cipher'" 2>&1 | cut -f2)
check "the workstation account's session is encrypted ($cipher)" test -n "$cipher"
servercert="$(dirname "$cafile")/vantoro-db-server.pem"
check "the server's certificate verifies against the authority" \
  bash -c "openssl verify -CAfile '$cafile' '$servercert' >/dev/null 2>&1"
for name in "-verify_ip 127.0.0.1" "-verify_hostname localhost"; do
  check "the server's certificate names the server ($name)" \
    bash -c "openssl verify -CAfile '$cafile' $name '$servercert' >/dev/null 2>&1"
done
for key in vantoro-db-ca.key vantoro-db-server.key; do
  check "$key is owner-only" test "$(stat -c %a "$(dirname "$cafile")/$key")" = 600
done
check "the server's key belongs to the server's user" test "$(stat -c %U "$(dirname "$cafile")/vantoro-db-server.key")" = mysql

check "the company database is still there" test -n "$("$here/scripts/db" sql -N -e "SHOW DATABASES LIKE 'qorvt_rights'")"

# A second start over the same folders changes nothing.
acl_before=$(getfacl -p "$base" "$base/shared" /tmp 2>/dev/null)
ca_before=$(sha256sum < "$cafile")
"$here/scripts/db" stop >/dev/null
"$here/scripts/db" start >/dev/null
check "a second start leaves the folders' rights as they were" \
  test "$(getfacl -p "$base" "$base/shared" /tmp 2>/dev/null)" = "$acl_before"
check "a second start keeps the authority the workstations hold" test "$(sha256sum < "$cafile")" = "$ca_before"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
