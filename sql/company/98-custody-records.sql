-- A custody is known by its record's number (`petty.pettyid`, held once by
-- its key): a payment that hands out a custody writes its record, under a
-- number drawn for it, and its movements stand under that number. Payments
-- of an older release handed out custodies known by the voucher's document
-- number (the box, "-", the six-digit number), which is unique per branch,
-- currency and box only: two branches paying custodies out of one box gave
-- two custodies one number, and what was handed out and spent under it
-- counted as one custody's.
--
-- Each custody under a number that more than one payment handed out is
-- brought to a record of its own here: its funding movements (those of its
-- payment, by the payment's serial, or the movement itself for a payment
-- saved before serials) move under the record, and so does each spending
-- movement of the account that payment paid the custody to (a settlement
-- spends from the custody account it names). The payment the number is left
-- with keeps it, alone. A spending movement that no account or two
-- payments' account matches cannot be placed: which custody it spent from
-- is for the company to decide. The update then stops with an error naming
-- the first such number and how many movements there are, before anything
-- is changed; the movements are placed by hand and the update run again.
-- Every statement may run again on an existing database.

DROP PROCEDURE IF EXISTS spCustodyRecords;

DELIMITER $$

CREATE PROCEDURE spCustodyRecords()
BEGIN
  DECLARE vPid VARCHAR(50) DEFAULT NULL;
  DECLARE vPayment BIGINT DEFAULT NULL;
  DECLARE vAccount VARCHAR(20) DEFAULT NULL;
  DECLARE vNo INT DEFAULT NULL;
  DECLARE vCount INT DEFAULT 0;
  DECLARE vMessage VARCHAR(500);
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vPid = NULL;

  -- A spending movement of a shared number that its account does not place
  -- with one of the payments: stop before any change.
  SELECT COUNT(*), MIN(s.pid) INTO vCount, vPid FROM pettydetails s
    WHERE (s.settleno IS NOT NULL OR s.pdebit <> 0)
      AND s.pid IN (SELECT f.pid FROM pettydetails f
                      WHERE f.settleno IS NULL AND f.pdebit = 0 AND IFNULL(f.pid, '') <> ''
                      GROUP BY f.pid HAVING COUNT(DISTINCT IF(IFNULL(f.seqsn, 0) <> 0, f.seqsn, -f.sn)) > 1)
      AND (SELECT COUNT(DISTINCT IF(IFNULL(f.seqsn, 0) <> 0, f.seqsn, -f.sn)) FROM pettydetails f
             WHERE f.pid = s.pid AND f.settleno IS NULL AND f.pdebit = 0 AND f.Frmacc <=> s.toacc) <> 1;
  IF vCount > 0 THEN
    SET vMessage = CONCAT('رقم العهدة ', vPid, ' سلمت تحته اكثر من عهدة من ايصالات صرف تحمل نفس الرقم، ',
                          'ولا يمكن تحديد العهدة التي صرفت منها حركات التسوية المسجلة عليه (عدد حركات التسوية ',
                          'التي لا تعرف عهدتها: ', vCount, '). يجب تسجيل كل حركة منها على عهدتها ثم اعادة التحديث');
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vMessage;
  END IF;

  custodies: LOOP
    SET vPid = NULL;
    -- The first payment of a number that more than one payment handed out.
    SELECT f.pid, IF(IFNULL(f.seqsn, 0) <> 0, f.seqsn, -f.sn), f.Frmacc INTO vPid, vPayment, vAccount
      FROM pettydetails f
      WHERE f.settleno IS NULL AND f.pdebit = 0
        AND f.pid IN (SELECT g.pid FROM pettydetails g
                        WHERE g.settleno IS NULL AND g.pdebit = 0 AND IFNULL(g.pid, '') <> ''
                        GROUP BY g.pid HAVING COUNT(DISTINCT IF(IFNULL(g.seqsn, 0) <> 0, g.seqsn, -g.sn)) > 1)
      ORDER BY f.pid, f.sn LIMIT 1;
    IF vPid IS NULL THEN
      LEAVE custodies;
    END IF;
    SELECT COALESCE(MAX(pettyid), 0) + 1 INTO vNo FROM petty;
    INSERT INTO petty (pettyid, amount, description, xdate, docno, Frmacc, toacc, seqsn)
      SELECT vNo, (SELECT SUM(t.pcredit) FROM pettydetails t
                     WHERE t.pid = vPid AND t.settleno IS NULL AND t.pdebit = 0
                       AND IF(IFNULL(t.seqsn, 0) <> 0, t.seqsn, -t.sn) = vPayment),
             f.description, f.xdate, SUBSTRING_INDEX(f.pid, '-', -1), f.Frmacc, f.toacc, IF(vPayment > 0, vPayment, NULL)
        FROM pettydetails f
        WHERE f.pid = vPid AND f.settleno IS NULL AND f.pdebit = 0
          AND IF(IFNULL(f.seqsn, 0) <> 0, f.seqsn, -f.sn) = vPayment
        ORDER BY f.sn LIMIT 1;
    UPDATE pettydetails SET pid = vNo
      WHERE pid = vPid AND (settleno IS NOT NULL OR pdebit <> 0) AND toacc <=> vAccount;
    UPDATE pettydetails SET pid = vNo
      WHERE pid = vPid AND settleno IS NULL AND pdebit = 0 AND IF(IFNULL(seqsn, 0) <> 0, seqsn, -sn) = vPayment;
  END LOOP;
END$$

DELIMITER ;

CALL spCustodyRecords();
DROP PROCEDURE IF EXISTS spCustodyRecords;
