-- The audit trail `traceop` is only ever added to: the program inserts its
-- rows and reads them, and never changes or removes one. The workstations'
-- account may therefore insert and read it, and nothing more.
--
-- The server's rights cannot say so: a right to change rows given on a
-- database reaches every table in it, and giving it table by table instead
-- would leave out the scratch tables the workstations make for themselves
-- while they work (they could not empty them). So the trail refuses a change
-- or a deletion itself, unless it comes from the account that set these
-- triggers (the administrator who made the database or last brought it up to
-- date, who may also remove them). The workstations' account has no right to
-- drop or change a trigger, nor to alter, drop, rename or empty the table.
--
-- Inside a trigger CURRENT_USER() is the account that set it ("user@host
-- pattern") and SESSION_USER() the session's user and the host it came from.
-- Both parts count: an account of the same user name for other hosts (the
-- workstations' "vantoro@%" beside an administrator "vantoro@localhost") is
-- another account. The user names are compared byte for byte, as the server
-- tells accounts apart; the session's host must be one the setter's host
-- pattern admits.
--
-- The file is read by the mariadb client and by the program's own script
-- runner (both honour DELIMITER). Every statement may run again on an
-- existing database.

DELIMITER $$

CREATE OR REPLACE TRIGGER traceop_kept_on_update BEFORE UPDATE ON traceop FOR EACH ROW
BEGIN
  DECLARE s VARCHAR(400) DEFAULT SESSION_USER();
  DECLARE c VARCHAR(400) DEFAULT CURRENT_USER();
  IF NOT (CAST(LEFT(s, CHAR_LENGTH(s) - CHAR_LENGTH(SUBSTRING_INDEX(s, '@', -1)) - 1) AS BINARY)
          = CAST(LEFT(c, CHAR_LENGTH(c) - CHAR_LENGTH(SUBSTRING_INDEX(c, '@', -1)) - 1) AS BINARY)
          AND SUBSTRING_INDEX(s, '@', -1) LIKE SUBSTRING_INDEX(c, '@', -1)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'سجل العمليات يضاف اليه فقط، لا يعدل ولا يحذف منه';
  END IF;
END$$

CREATE OR REPLACE TRIGGER traceop_kept_on_delete BEFORE DELETE ON traceop FOR EACH ROW
BEGIN
  DECLARE s VARCHAR(400) DEFAULT SESSION_USER();
  DECLARE c VARCHAR(400) DEFAULT CURRENT_USER();
  IF NOT (CAST(LEFT(s, CHAR_LENGTH(s) - CHAR_LENGTH(SUBSTRING_INDEX(s, '@', -1)) - 1) AS BINARY)
          = CAST(LEFT(c, CHAR_LENGTH(c) - CHAR_LENGTH(SUBSTRING_INDEX(c, '@', -1)) - 1) AS BINARY)
          AND SUBSTRING_INDEX(s, '@', -1) LIKE SUBSTRING_INDEX(c, '@', -1)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'سجل العمليات يضاف اليه فقط، لا يعدل ولا يحذف منه';
  END IF;
END$$

DELIMITER ;
