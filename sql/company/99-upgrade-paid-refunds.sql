-- Refunds paid "on account" by earlier releases, brought to what that road
-- writes now.
--
-- The earlier road booked the box as a customer: beside the customer's
-- payment row (kind 23, debit, under a returns number of its own drawn from
-- the "RFCN" counter, written bare) it wrote a row of kind 23 on the box's
-- number (agentid and account the box's, credit) under the same number,
-- serial and settlement, and no voucher in the box's list; its journal
-- lines (the customer's account debited, the box credited, kind 5) carry
-- the box, "-" and that bare number; the payment's line by invoices reads
-- "ايصال دفع" and the bare number; the refunds' cashier items carry its six
-- digits as their receipt number (and, from the release that stamped it,
-- the payment's serial). The journal and the customer ledger disagreed on
-- the payment, its settlement held two parties and did not net to zero,
-- and no void could find it.
--
-- Each such payment, found by its customer's row of kind 23 and known only
-- when every row tells the same story (the box's row beside it alone, on
-- the box's own number, for the same amount; the two journal lines of that
-- box and that customer's account; the customer's account the customer's;
-- neither row on a claim; no voucher under its serial), becomes in one
-- transaction the payment voucher the road writes now: a voucher in the
-- box's list under the box's next number (drawn as every payment draws
-- it), the customer's row of the payment vouchers' kind (5) under the box,
-- "-" and that number in six digits, its journal lines and its line by
-- invoices under that number too, its refunds' items stamped with its
-- serial and number; the box's row is zeroed and released from the
-- settlement (kept, marked "VOID", never deleted), so that the settlement
-- holds the customer's rows alone and nets to zero. Voiding that voucher
-- then undoes the whole payment, as it does a payment saved today. The
-- voucher is locked when the box's period holding its date is.
--
-- Every payment found is named in `oldpaidrefunds`, with what it became
-- (the voucher's number, the box row's key and the figures it held) or, for
-- one whose rows do not tell one story, why it was left as it stands: no
-- row of such a payment is guessed at. Each statement may run again: a
-- payment brought over is no longer of kind 23, one left is looked at
-- again (rows mended by hand since are then brought over).

CREATE TABLE IF NOT EXISTS oldpaidrefunds (
  seqsn         BIGINT NOT NULL,
  agentid       BIGINT NULL,
  xdate         DATE NULL,
  olddocno      VARCHAR(50) NULL,
  xcurr         VARCHAR(10) NULL,
  localvalue    DECIMAL(18,4) NULL,
  fracc         VARCHAR(20) NULL,
  officeid      INT NULL,
  returnno      BIGINT NULL,
  boxrow        INT NULL,
  boxcredit     DECIMAL(18,4) NULL,
  boxxcredit    DECIMAL(18,4) NULL,
  boxcompromise VARCHAR(20) NULL,
  reason        VARCHAR(255) NULL,
  updated       DATETIME NULL,
  PRIMARY KEY (seqsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

DROP PROCEDURE IF EXISTS spOldPaidRefundsToVouchers;

DELIMITER $$

CREATE PROCEDURE spOldPaidRefundsToVouchers()
BEGIN
  DECLARE vLast INT DEFAULT 0;
  DECLARE vSn INT;
  DECLARE vSerial BIGINT;
  DECLARE vAgent BIGINT;
  DECLARE vAccount VARCHAR(20);
  DECLARE vDate DATE;
  DECLARE vShown VARCHAR(50);
  DECLARE vCurr VARCHAR(10);
  DECLARE vRate DECIMAL(18,6);
  DECLARE vLocal DECIMAL(18,4);
  DECLARE vOwn DECIMAL(18,4);
  DECLARE vOffice INT;
  DECLARE vCompany INT;
  DECLARE vSettlement VARCHAR(20);
  DECLARE vPax VARCHAR(150);
  DECLARE vBoxRow INT;
  DECLARE vBox VARCHAR(20);
  DECLARE vBoxCredit DECIMAL(18,4);
  DECLARE vBoxOwn DECIMAL(18,4);
  DECLARE vBoxSettlement VARCHAR(20);
  DECLARE vRows INT;
  DECLARE vReason VARCHAR(255);
  DECLARE vNo BIGINT;
  DECLARE vDocno VARCHAR(50);
  DECLARE vPurchase VARCHAR(50);
  DECLARE vPayee VARCHAR(200);
  DECLARE vStatement VARCHAR(255);
  DECLARE vSign VARCHAR(50);
  DECLARE vTime TIME;
  DECLARE vClosed INT;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;

  payments: LOOP
    SET vSn = NULL;
    SELECT p.sn, p.seqsn, p.agentid, TRIM(IFNULL(p.GenAccno, '')), p.XDate, TRIM(IFNULL(p.Docno, '')),
           TRIM(IFNULL(p.xcurr, '')), p.xrate, p.Debit, p.xdebit, p.GenOfficeID, p.GenCompID,
           IF(TRIM(IFNULL(p.compromise, '')) IN ('', '0'), NULL, TRIM(p.compromise)), p.paxname
      INTO vSn, vSerial, vAgent, vAccount, vDate, vShown, vCurr, vRate, vLocal, vOwn, vOffice, vCompany,
           vSettlement, vPax
      FROM agentmove p
      WHERE p.srvcode = 23 AND p.sn > vLast AND p.seqsn > 0 AND p.Credit = 0 AND p.Debit <> 0
      ORDER BY p.sn LIMIT 1;
    IF vSn IS NULL THEN
      LEAVE payments;
    END IF;
    SET vLast = vSn, vReason = NULL, vBoxRow = NULL, vBox = NULL, vBoxCredit = NULL, vBoxOwn = NULL,
        vBoxSettlement = NULL;

    -- The box's row: the one other row of kind 23 under the serial.
    SELECT COUNT(*) INTO vRows FROM agentmove WHERE seqsn = vSerial AND srvcode = 23;
    SELECT b.sn, TRIM(IFNULL(b.GenAccno, '')), b.Credit, b.xcredit,
           IF(TRIM(IFNULL(b.compromise, '')) IN ('', '0'), NULL, TRIM(b.compromise))
      INTO vBoxRow, vBox, vBoxCredit, vBoxOwn, vBoxSettlement
      FROM agentmove b
      WHERE b.seqsn = vSerial AND b.srvcode = 23 AND b.sn <> vSn
      ORDER BY b.sn LIMIT 1;

    IF EXISTS (SELECT 1 FROM paidout WHERE seqsn = vSerial) THEN
      SET vReason = 'يوجد ايصال دفع بنفس رقم العملية';
    ELSEIF vRows <> 2 OR vBoxRow IS NULL THEN
      SET vReason = 'لا توجد حركة خزينة واحدة مقابل حركة العميل';
    ELSEIF NOT (vBoxCredit = vLocal AND (SELECT Debit FROM agentmove WHERE sn = vBoxRow) = 0
                AND (SELECT TRIM(IFNULL(Docno, '')) FROM agentmove WHERE sn = vBoxRow) = vShown
                AND (SELECT CAST(agentid AS CHAR) FROM agentmove WHERE sn = vBoxRow) = vBox
                AND UPPER((SELECT TRIM(IFNULL(xcurr, '')) FROM agentmove WHERE sn = vBoxRow)) = UPPER(vCurr)) THEN
      SET vReason = 'حركة الخزينة لا تطابق حركة العميل في الرقم او المبلغ او العملة';
    ELSEIF NOT EXISTS (SELECT 1 FROM agencies a WHERE TRIM(a.agencyid) REGEXP '^[0-9]+$'
                         AND CAST(TRIM(a.agencyid) AS SIGNED) = vAgent AND TRIM(IFNULL(a.GenAccNo, '')) = vAccount) THEN
      SET vReason = 'حساب حركة العميل ليس حساب العميل';
    ELSEIF vOffice IS NULL OR vCurr = '' OR vBox = '' OR vShown = '' THEN
      SET vReason = 'الفرع او العملة او الخزينة او رقم الحركة غير معروف';
    ELSEIF (SELECT COUNT(*) FROM details WHERE seqsn = vSerial) <> 2
           OR NOT EXISTS (SELECT 1 FROM details WHERE seqsn = vSerial AND srvcode = 5 AND AccNo = vAccount
                            AND madeen = vLocal AND daeen = 0 AND docno = CONCAT(vBox, '-', vShown))
           OR NOT EXISTS (SELECT 1 FROM details WHERE seqsn = vSerial AND srvcode = 5 AND AccNo = vBox
                            AND daeen = vLocal AND madeen = 0 AND docno = CONCAT(vBox, '-', vShown)) THEN
      SET vReason = 'قيد اليومية لا يطابق حركة العميل وحركة الخزينة';
    ELSEIF EXISTS (SELECT 1 FROM agentmove WHERE sn IN (vSn, vBoxRow) AND requested <> 0)
           OR EXISTS (SELECT 1 FROM finalrequest WHERE movesn IN (vSn, vBoxRow))
           OR EXISTS (SELECT 1 FROM finalrequest WHERE movesn = 0 AND tktno = vShown
                        AND agentid IN (vAgent, CAST(vBox AS SIGNED))) THEN
      SET vReason = 'الحركة داخلة في مطالبة';
    END IF;

    IF vReason IS NOT NULL THEN
      INSERT INTO oldpaidrefunds (seqsn, agentid, xdate, olddocno, xcurr, localvalue, fracc, officeid, reason, updated)
        VALUES (vSerial, vAgent, vDate, CONCAT(IFNULL(vBox, ''), '-', vShown), vCurr, vLocal, vBox, vOffice, vReason, NOW())
        ON DUPLICATE KEY UPDATE reason = VALUES(reason), updated = VALUES(updated);
      ITERATE payments;
    END IF;

    BEGIN
      DECLARE EXIT HANDLER FOR SQLEXCEPTION
      BEGIN
        ROLLBACK;
        RESIGNAL;
      END;
      START TRANSACTION;
      -- Its rows held while they are rewritten, the items of its refunds
      -- first, as every save takes them.
      SELECT COUNT(*) INTO vRows FROM cashier WHERE paidseqsn = vSerial FOR UPDATE;
      SELECT COUNT(*) INTO vRows FROM agentmove WHERE sn IN (vSn, vBoxRow) FOR UPDATE;
      -- What the payment paid and to whom, as its journal lines and its rows
      -- by invoices keep them.
      SET vStatement = NULL, vPayee = NULL;
      SELECT description, moredesc INTO vStatement, vPayee FROM details
        WHERE seqsn = vSerial AND AccNo = vAccount ORDER BY sn LIMIT 1;
      SET vPurchase = NULL;
      SELECT TRIM(Docno) INTO vPurchase FROM invmovement
        WHERE seqsn = vSerial AND agencyid = CAST(vAgent AS CHAR) AND optype = 1 AND description = 'فاتورة مرتجعات'
        ORDER BY sn LIMIT 1;
      IF vPurchase IS NULL THEN
        SET vPurchase = TRIM(SUBSTRING_INDEX(IFNULL(vPax, ''), ' ', -1));
      END IF;

      -- Its refunds' items stamped before payments kept their serial: those
      -- its settlement holds, of its customer, under its number.
      IF vSettlement IS NOT NULL OR vBoxSettlement IS NOT NULL THEN
        UPDATE cashier c JOIN agentmove r ON r.usn = c.usn AND r.usn > 0 AND r.agentid = vAgent AND r.Status = 'RF'
                                          AND r.compromise = COALESCE(vSettlement, vBoxSettlement)
          SET c.paidseqsn = vSerial
          WHERE c.status = 2 AND c.paidseqsn = 0 AND TRIM(IFNULL(c.receiptno, '')) = LPAD(vShown, 6, '0')
            AND COALESCE(c.paid, 0) <> 0;
      END IF;

      SET vSign = NULL, vTime = NULL;
      SELECT TRIM(cashierid) INTO vSign FROM cashier WHERE paidseqsn = vSerial AND status = 2 ORDER BY sn LIMIT 1;
      SELECT XTime INTO vTime FROM traceop WHERE usn = vSerial ORDER BY sn LIMIT 1;

      CALL spDrawBoxNo('Paidout', vOffice, vCurr, vBox, vNo);
      SET vDocno = CONCAT(vBox, '-', LPAD(vNo, 6, '0'));
      -- A box whose period was locked over the payment's day keeps it
      -- locked: a voucher of the box in its currency dated then or later is.
      SET vClosed = IF(EXISTS (SELECT 1 FROM paidout WHERE fracc = vBox AND xcurr = vCurr AND officeid = vOffice
                                 AND xdate >= vDate AND CasaClosed <> 0)
                       OR EXISTS (SELECT 1 FROM receipt WHERE fracc = vBox AND xcurr = vCurr AND officeid = vOffice
                                    AND xdate >= vDate AND CasaClosed <> 0), 1, 0);
      INSERT INTO paidout (returnno, xdate, xtime, docno, name, description, xmoney, amount, PType, bank, chequeno,
                           fracc, toacc, glaccno, opid, compid, officeid, usersign, xcurr, toxcurr, xrate, seqsn,
                           xstatus, cvstatus, status, CasaClosed)
        VALUES (vNo, vDate, vTime, LPAD(vPurchase, 6, '0'), vPayee, vStatement, vLocal, vOwn, 0, '', '', vBox,
                CAST(vAgent AS CHAR), vAccount, 0, vCompany, vOffice, vSign, vCurr, vCurr, vRate, vSerial, 'NW', 0,
                'CLN', vClosed);
      UPDATE agentmove SET srvcode = 5, Docno = vDocno WHERE sn = vSn;
      UPDATE agentmove SET Debit = 0, Credit = 0, xdebit = 0, xcredit = 0, amount = 0, grandtot = 0, applyx = 0,
                           compromise = '', Status = 'VO', Remarks = 'VOID'
        WHERE sn = vBoxRow;
      UPDATE details SET docno = vDocno WHERE seqsn = vSerial AND srvcode = 5 AND docno = CONCAT(vBox, '-', vShown);
      UPDATE invmovement SET description = CONCAT('ايصال دفع ', LPAD(vNo, 6, '0'))
        WHERE seqsn = vSerial AND agencyid = CAST(vAgent AS CHAR) AND optype = 1
          AND description = CONCAT('ايصال دفع ', vShown);
      UPDATE cashier SET receiptno = LPAD(vNo, 6, '0') WHERE paidseqsn = vSerial AND status = 2;
      INSERT INTO oldpaidrefunds (seqsn, agentid, xdate, olddocno, xcurr, localvalue, fracc, officeid, returnno, boxrow,
                                  boxcredit, boxxcredit, boxcompromise, reason, updated)
        VALUES (vSerial, vAgent, vDate, CONCAT(vBox, '-', vShown), vCurr, vLocal, vBox, vOffice, vNo, vBoxRow,
                vBoxCredit, vBoxOwn, vBoxSettlement, NULL, NOW())
        ON DUPLICATE KEY UPDATE returnno = VALUES(returnno), boxrow = VALUES(boxrow), boxcredit = VALUES(boxcredit),
          boxxcredit = VALUES(boxxcredit), boxcompromise = VALUES(boxcompromise), reason = NULL,
          updated = VALUES(updated), fracc = VALUES(fracc), officeid = VALUES(officeid);
      COMMIT;
    END;
  END LOOP;
END$$

DELIMITER ;

CALL spOldPaidRefundsToVouchers();
DROP PROCEDURE IF EXISTS spOldPaidRefundsToVouchers;
