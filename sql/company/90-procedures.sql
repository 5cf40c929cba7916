-- Stored procedures of a company database. The file is read by the mariadb
-- client and by the program's own script runner (both honour DELIMITER).

DROP PROCEDURE IF EXISTS spGetGenUSN;
DROP PROCEDURE IF EXISTS spInvNo;
DROP PROCEDURE IF EXISTS DoIt;

DELIMITER $$

-- A new program-wide operation serial for each call. p1 is the kind of
-- operation; the serial is one sequence for every kind.
CREATE PROCEDURE spGetGenUSN(IN p1 INT, OUT pusn BIGINT)
BEGIN
  -- One statement advances the counter and hands this caller its value
  -- (a separate read could see another caller's step).
  INSERT INTO genusn (id, usn) VALUES (1, 1) ON DUPLICATE KEY UPDATE usn = LAST_INSERT_ID(usn + 1);
  SET pusn = IF(ROW_COUNT() = 1, 1, LAST_INSERT_ID());
  SELECT pusn AS `@pusn`;
END$$

-- The next number of an invoice type in a year, one per call.
CREATE PROCEDURE spInvNo(IN pInvType VARCHAR(10), IN pInvYear INT)
BEGIN
  DECLARE vNo INT;
  -- One statement takes the row's exclusive lock at once (two callers inside
  -- their saving transactions queue instead of deadlocking) and hands this
  -- caller its own value.
  INSERT INTO invnoseq (InvType, InvYr, InvNo) VALUES (pInvType, pInvYear, 1)
    ON DUPLICATE KEY UPDATE InvNo = LAST_INSERT_ID(InvNo + 1);
  SET vNo = IF(ROW_COUNT() = 1, 1, LAST_INSERT_ID());
  SELECT CONCAT(InvType, '-', InvYr, '-', vNo) AS invoice_No, id, InvType, vNo AS InvNo, InvYr
    FROM invnoseq WHERE InvType = pInvType AND InvYr = pInvYear;
END$$

-- Run by the closing form before the daily dump; it changes nothing.
CREATE PROCEDURE DoIt()
BEGIN
  DO 0;
END$$

DELIMITER ;
