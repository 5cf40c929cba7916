-- Each receipt and payment number is held once in its box (branch,
-- currency and cash account): a unique key on the number, so that no path
-- that writes a voucher row can give a number twice, and the modification
-- and the reprint find the voucher the clerk asks for. Number 0 is no
-- number (the receipt of a cash-box credit note carries it, as many as there
-- are notes): the key is on `boxno`, the number with 0 left out, a column
-- the server computes and that `SELECT *` does not show.
--
-- An older database may already hold a number twice in one box:
--   * an opening balance's voucher (kind 22, 99999) beside a voucher of the
--     box drawn while the opening was saved, or beside the box's own 99999,
--     or several openings of one account saved by an older release: the
--     opening is the program's own row, found by its kind and never printed
--     as a document, so it moves to the number after the box's largest, as
--     an opening saved today would;
--   * two vouchers of the box's own (numbers given without a lock by older
--     releases): each is a document with its number on paper, and which one
--     is to carry another number is for the company to decide. The update
--     then stops with an error naming the first such number and how many
--     there are, before anything is changed; the vouchers are renumbered by
--     hand and the update run again. The key is added only once no number
--     is held twice.
-- Every statement may run again on an existing database.

ALTER TABLE receipt ADD COLUMN IF NOT EXISTS boxno BIGINT AS (NULLIF(receiptno, 0)) VIRTUAL INVISIBLE;
ALTER TABLE paidout ADD COLUMN IF NOT EXISTS boxno BIGINT AS (NULLIF(returnno, 0)) VIRTUAL INVISIBLE;

DROP PROCEDURE IF EXISTS spVoucherNumbersOnce;

DELIMITER $$

CREATE PROCEDURE spVoucherNumbersOnce()
BEGIN
  DECLARE vSn INT DEFAULT NULL;
  DECLARE vOffice INT DEFAULT NULL;
  DECLARE vCurr VARCHAR(10) DEFAULT NULL;
  DECLARE vAcc VARCHAR(20) DEFAULT NULL;
  DECLARE vNo BIGINT DEFAULT NULL;
  DECLARE vCount INT DEFAULT 0;
  DECLARE vNumbers INT DEFAULT 0;
  DECLARE vMessage VARCHAR(500);
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vSn = NULL, vNo = NULL;

  -- Two of the box's own vouchers under one number: stop before any change.
  IF NOT EXISTS (SELECT 1 FROM information_schema.statistics WHERE table_schema = DATABASE()
                   AND table_name = 'receipt' AND index_name = 'ux_receipt_boxno') THEN
    SELECT COUNT(*) INTO vNumbers FROM (
      SELECT 1 FROM receipt WHERE boxno IS NOT NULL AND srvcode <> 22 AND officeid IS NOT NULL AND xcurr IS NOT NULL
          AND fracc IS NOT NULL
        GROUP BY officeid, xcurr, fracc, boxno HAVING COUNT(*) > 1) d;
    IF vNumbers > 0 THEN
      SELECT officeid, xcurr, fracc, boxno, COUNT(*) INTO vOffice, vCurr, vAcc, vNo, vCount FROM receipt
        WHERE boxno IS NOT NULL AND srvcode <> 22 AND officeid IS NOT NULL AND xcurr IS NOT NULL AND fracc IS NOT NULL
        GROUP BY officeid, xcurr, fracc, boxno HAVING COUNT(*) > 1
        ORDER BY officeid, xcurr, fracc, boxno LIMIT 1;
      SET vMessage = CONCAT('سند القبض رقم ', vNo, ' مسجل ', vCount, ' مرات في الحساب ', vAcc, ' بعملة ', vCurr,
                            ' للفرع ', vOffice, ' (عدد الارقام المكررة في سندات القبض: ', vNumbers,
                            '). يجب اعطاء كل سند منها رقماً غير مستعمل في صندوقه ثم اعادة التحديث');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vMessage;
    END IF;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM information_schema.statistics WHERE table_schema = DATABASE()
                   AND table_name = 'paidout' AND index_name = 'ux_paidout_boxno') THEN
    SELECT COUNT(*) INTO vNumbers FROM (
      SELECT 1 FROM paidout WHERE boxno IS NOT NULL AND NOT (srvcode <=> 22) AND officeid IS NOT NULL AND xcurr IS NOT NULL
          AND fracc IS NOT NULL
        GROUP BY officeid, xcurr, fracc, boxno HAVING COUNT(*) > 1) d;
    IF vNumbers > 0 THEN
      SELECT officeid, xcurr, fracc, boxno, COUNT(*) INTO vOffice, vCurr, vAcc, vNo, vCount FROM paidout
        WHERE boxno IS NOT NULL AND NOT (srvcode <=> 22) AND officeid IS NOT NULL AND xcurr IS NOT NULL
          AND fracc IS NOT NULL
        GROUP BY officeid, xcurr, fracc, boxno HAVING COUNT(*) > 1
        ORDER BY officeid, xcurr, fracc, boxno LIMIT 1;
      SET vMessage = CONCAT('سند الصرف رقم ', vNo, ' مسجل ', vCount, ' مرات في الحساب ', vAcc, ' بعملة ', vCurr,
                            ' للفرع ', vOffice, ' (عدد الارقام المكررة في سندات الصرف: ', vNumbers,
                            '). يجب اعطاء كل سند منها رقماً غير مستعمل في صندوقه ثم اعادة التحديث');
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vMessage;
    END IF;
  END IF;

  -- An opening's voucher that shares its number with another row of its box
  -- (a voucher of the box, or an earlier opening) moves past the box's
  -- largest number.
  receipts: LOOP
    SET vSn = NULL;
    SELECT r.sn, r.officeid, r.xcurr, r.fracc INTO vSn, vOffice, vCurr, vAcc FROM receipt r
      WHERE r.srvcode = 22 AND r.boxno IS NOT NULL
        AND EXISTS (SELECT 1 FROM receipt o WHERE o.officeid = r.officeid AND o.xcurr = r.xcurr
                      AND o.fracc = r.fracc AND o.receiptno = r.receiptno AND o.sn <> r.sn
                      AND (o.srvcode <> 22 OR o.sn < r.sn))
      ORDER BY r.sn LIMIT 1;
    IF vSn IS NULL THEN
      LEAVE receipts;
    END IF;
    SELECT MAX(receiptno) + 1 INTO vNo FROM receipt WHERE officeid = vOffice AND xcurr = vCurr AND fracc = vAcc;
    UPDATE receipt SET receiptno = vNo WHERE sn = vSn;
  END LOOP;
  payments: LOOP
    SET vSn = NULL;
    SELECT r.sn, r.officeid, r.xcurr, r.fracc INTO vSn, vOffice, vCurr, vAcc FROM paidout r
      WHERE r.srvcode <=> 22 AND r.boxno IS NOT NULL
        AND EXISTS (SELECT 1 FROM paidout o WHERE o.officeid = r.officeid AND o.xcurr = r.xcurr
                      AND o.fracc = r.fracc AND o.returnno = r.returnno AND o.sn <> r.sn
                      AND (NOT (o.srvcode <=> 22) OR o.sn < r.sn))
      ORDER BY r.sn LIMIT 1;
    IF vSn IS NULL THEN
      LEAVE payments;
    END IF;
    SELECT MAX(returnno) + 1 INTO vNo FROM paidout WHERE officeid = vOffice AND xcurr = vCurr AND fracc = vAcc;
    UPDATE paidout SET returnno = vNo WHERE sn = vSn;
  END LOOP;
END$$

DELIMITER ;

CALL spVoucherNumbersOnce();
DROP PROCEDURE IF EXISTS spVoucherNumbersOnce;

ALTER TABLE receipt ADD UNIQUE KEY IF NOT EXISTS ux_receipt_boxno (officeid, xcurr, fracc, boxno);
ALTER TABLE paidout ADD UNIQUE KEY IF NOT EXISTS ux_paidout_boxno (officeid, xcurr, fracc, boxno);
