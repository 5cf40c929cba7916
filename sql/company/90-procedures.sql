-- Stored procedures of a company database. The file is read by the mariadb
-- client and by the program's own script runner (both honour DELIMITER).

DROP PROCEDURE IF EXISTS spGetGenUSN;
DROP PROCEDURE IF EXISTS spInvNo;
DROP PROCEDURE IF EXISTS spStepGenUSN;
DROP PROCEDURE IF EXISTS spStepInvNo;
DROP PROCEDURE IF EXISTS spDrawTR;
DROP PROCEDURE IF EXISTS spDrawEntry;
DROP PROCEDURE IF EXISTS spDrawPooled;
DROP PROCEDURE IF EXISTS spPoolInUse;
DROP PROCEDURE IF EXISTS spPoolClaim;
DROP PROCEDURE IF EXISTS spDrawBoxNo;
DROP PROCEDURE IF EXISTS spDrawOpeningNo;
DROP PROCEDURE IF EXISTS spDrawReceiptNo;
DROP PROCEDURE IF EXISTS spDrawPaidoutNo;
DROP PROCEDURE IF EXISTS spDrawListed;
DROP PROCEDURE IF EXISTS spDrawInvoiceNo;
DROP PROCEDURE IF EXISTS spDrawCompromiseNo;
DROP PROCEDURE IF EXISTS spDrawSubInvoiceNo;
DROP PROCEDURE IF EXISTS spDrawPurchaseNo;
DROP PROCEDURE IF EXISTS spDrawInvCompromiseNo;
DROP PROCEDURE IF EXISTS spDrawVendorCompromiseNo;
DROP PROCEDURE IF EXISTS spDrawCreditNoteNo;
DROP PROCEDURE IF EXISTS spDrawDebitNoteNo;
DROP PROCEDURE IF EXISTS spDrawMultiPettyNo;
DROP PROCEDURE IF EXISTS spDrawProformaNo;
DROP PROCEDURE IF EXISTS spDrawPettyNo;
DROP PROCEDURE IF EXISTS spServiceNumbers;
DROP PROCEDURE IF EXISTS DoIt;
DROP PROCEDURE IF EXISTS spStepGenUSNBlock;
DROP PROCEDURE IF EXISTS spStepInvNoBlock;
DROP PROCEDURE IF EXISTS spInvNoYear;
DROP PROCEDURE IF EXISTS spCounterRow;

DELIMITER $$

-- Steps the program-wide operation serial and gives its new value. One
-- statement advances the counter and hands this caller its value (a separate
-- read could see another caller's step); the row stays locked until the
-- caller's transaction ends.
CREATE PROCEDURE spStepGenUSN(OUT pusn BIGINT)
BEGIN
  INSERT INTO genusn (id, usn) VALUES (1, 1) ON DUPLICATE KEY UPDATE usn = LAST_INSERT_ID(usn + 1);
  SET pusn = IF(ROW_COUNT() = 1, 1, LAST_INSERT_ID());
END$$

-- A new program-wide operation serial for each call. p1 is the kind of
-- operation; the serial is one sequence for every kind.
CREATE PROCEDURE spGetGenUSN(IN p1 INT, OUT pusn BIGINT)
BEGIN
  CALL spStepGenUSN(pusn);
  SELECT pusn AS `@pusn`;
END$$

-- Steps the counter of an invoice type in a year and gives its new value.
-- One statement takes the row's exclusive lock at once (two callers inside
-- their saving transactions queue instead of deadlocking) and hands this
-- caller its own value. A year's row is made by spInvNoYear.
CREATE PROCEDURE spStepInvNo(IN pInvType VARCHAR(10), IN pInvYear INT, OUT pNo INT)
BEGIN
  CALL spStepInvNoBlock(pInvType, pInvYear, 1, pNo);
END$$

-- The next number of an invoice type in a year, one per call.
CREATE PROCEDURE spInvNo(IN pInvType VARCHAR(10), IN pInvYear INT)
BEGIN
  DECLARE vNo INT;
  CALL spStepInvNo(pInvType, pInvYear, vNo);
  SELECT CONCAT(InvType, '-', InvYr, '-', vNo) AS invoice_No, id, InvType, vNo AS InvNo, InvYr
    FROM invnoseq WHERE InvType = pInvType AND InvYr = pInvYear;
END$$

-- The largest number in use of a sequence the pool serves (spDrawPooled):
-- a plain read when pAbove is NULL; otherwise the largest above pAbove, 0
-- when there is none, read with its lock. The saver holding the counter
-- row passes the counter, to learn whether another writer put a number
-- past it (waiting for one being written now). The read takes the top row
-- of the scope alone, by the scope's prefix of the index, and compares it
-- on the row: a read bounded by the counter would end on the first row
-- past its range, going up or down, which belongs to another month,
-- customer or sequence and may be held by a save that waits for this one
-- (a locking read reads, and waits for, the row its range ends on, READ
-- COMMITTED or not). A top row at or below the counter is one a save that
-- holds its numbers may be writing; waiting for it waits for a save that
-- waits for no counter.
-- A month of journal entries is the scope "yyyy-mm", a customer's invoice
-- sub-numbers the customer's number.
CREATE PROCEDURE spPoolInUse(IN pSeq VARCHAR(20), IN pScope VARCHAR(120), IN pAbove BIGINT, OUT pMax BIGINT)
BEGIN
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  SET pMax = NULL;
  IF pAbove IS NOT NULL THEN
    CASE pSeq
      WHEN 'JournalEntry' THEN
        SELECT EntityNo INTO pMax FROM details WHERE Mon = RIGHT(pScope, 2) AND Yr = LEFT(pScope, 4) ORDER BY EntityNo DESC LIMIT 1 FOR UPDATE;
      WHEN 'Petty' THEN SELECT pettyid INTO pMax FROM petty ORDER BY pettyid DESC LIMIT 1 FOR UPDATE;
      WHEN 'SubInvoice' THEN
        SELECT subinvno INTO pMax FROM invoices WHERE custid = CAST(pScope AS SIGNED) ORDER BY subinvno DESC LIMIT 1 FOR UPDATE;
      WHEN 'TR' THEN SELECT trsn INTO pMax FROM trsn ORDER BY trsn DESC LIMIT 1 FOR UPDATE;
      WHEN 'Invoice' THEN SELECT invno INTO pMax FROM invno ORDER BY invno DESC LIMIT 1 FOR UPDATE;
      WHEN 'Compromise' THEN SELECT sn INTO pMax FROM compromisn ORDER BY sn DESC LIMIT 1 FOR UPDATE;
      WHEN 'Purchase' THEN SELECT invno INTO pMax FROM purchno ORDER BY invno DESC LIMIT 1 FOR UPDATE;
      WHEN 'InvCompromise' THEN SELECT sn INTO pMax FROM invcompromisn ORDER BY sn DESC LIMIT 1 FOR UPDATE;
      WHEN 'VendorCompromise' THEN SELECT sn INTO pMax FROM vendorcompromsn ORDER BY sn DESC LIMIT 1 FOR UPDATE;
      WHEN 'CreditNote' THEN SELECT sn INTO pMax FROM creditnotesn ORDER BY sn DESC LIMIT 1 FOR UPDATE;
      WHEN 'DebitNote' THEN SELECT sn INTO pMax FROM debitnotesn ORDER BY sn DESC LIMIT 1 FOR UPDATE;
      WHEN 'MultiPetty' THEN SELECT sn INTO pMax FROM multipettysn ORDER BY sn DESC LIMIT 1 FOR UPDATE;
      WHEN 'Proforma' THEN SELECT invno INTO pMax FROM proformainvno ORDER BY invno DESC LIMIT 1 FOR UPDATE;
      WHEN 'ExtTR' THEN SELECT trsn INTO pMax FROM extrsn ORDER BY trsn DESC LIMIT 1 FOR UPDATE;
      WHEN 'Refund' THEN SELECT rfsn INTO pMax FROM rfsn ORDER BY rfsn DESC LIMIT 1 FOR UPDATE;
      WHEN 'Claim' THEN SELECT Invoce_No INTO pMax FROM requestsn ORDER BY Invoce_No DESC LIMIT 1 FOR UPDATE;
      WHEN 'InvoiceClaim' THEN SELECT Invoce_No INTO pMax FROM invrequestsn ORDER BY Invoce_No DESC LIMIT 1 FOR UPDATE;
    END CASE;
    IF pMax IS NULL OR pMax <= pAbove THEN
      SET pMax = 0;
    END IF;
  ELSE
    CASE pSeq
      WHEN 'JournalEntry' THEN
        SELECT COALESCE(MAX(EntityNo), 0) INTO pMax FROM details WHERE Mon = RIGHT(pScope, 2) AND Yr = LEFT(pScope, 4);
      WHEN 'Petty' THEN SELECT COALESCE(MAX(pettyid), 0) INTO pMax FROM petty;
      WHEN 'SubInvoice' THEN
        SELECT COALESCE(MAX(subinvno), 0) INTO pMax FROM invoices WHERE custid = CAST(pScope AS SIGNED);
      WHEN 'TR' THEN SELECT COALESCE(MAX(trsn), 0) INTO pMax FROM trsn;
      WHEN 'Invoice' THEN SELECT COALESCE(MAX(invno), 0) INTO pMax FROM invno;
      WHEN 'Compromise' THEN SELECT COALESCE(MAX(sn), 0) INTO pMax FROM compromisn;
      WHEN 'Purchase' THEN SELECT COALESCE(MAX(invno), 0) INTO pMax FROM purchno;
      WHEN 'InvCompromise' THEN SELECT COALESCE(MAX(sn), 0) INTO pMax FROM invcompromisn;
      WHEN 'VendorCompromise' THEN SELECT COALESCE(MAX(sn), 0) INTO pMax FROM vendorcompromsn;
      WHEN 'CreditNote' THEN SELECT COALESCE(MAX(sn), 0) INTO pMax FROM creditnotesn;
      WHEN 'DebitNote' THEN SELECT COALESCE(MAX(sn), 0) INTO pMax FROM debitnotesn;
      WHEN 'MultiPetty' THEN SELECT COALESCE(MAX(sn), 0) INTO pMax FROM multipettysn;
      WHEN 'Proforma' THEN SELECT COALESCE(MAX(invno), 0) INTO pMax FROM proformainvno;
      WHEN 'ExtTR' THEN SELECT COALESCE(MAX(trsn), 0) INTO pMax FROM extrsn;
      WHEN 'Refund' THEN SELECT COALESCE(MAX(rfsn), 0) INTO pMax FROM rfsn;
      WHEN 'Claim' THEN SELECT COALESCE(MAX(Invoce_No), 0) INTO pMax FROM requestsn;
      WHEN 'InvoiceClaim' THEN SELECT COALESCE(MAX(Invoce_No), 0) INTO pMax FROM invrequestsn;
    END CASE;
  END IF;
END$$

-- Takes number pNo of a sequence the pool serves for the caller: records it
-- in the sequence's number table, or, for a journal entry, a custody or an
-- invoice sub-number, looks that no entry of the month, custody or invoice
-- of the customer has it (a plain read: the rows written with a number
-- the pool gave are the only ones that come after this view). pTaken: 1
-- when some other writer already holds it.
CREATE PROCEDURE spPoolClaim(IN pSeq VARCHAR(20), IN pScope VARCHAR(120), IN pNo BIGINT, OUT pTaken INT)
BEGIN
  DECLARE CONTINUE HANDLER FOR 1062 SET pTaken = 1;
  SET pTaken = 0;
  CASE pSeq
    WHEN 'JournalEntry' THEN
      SELECT COUNT(*) INTO pTaken FROM details WHERE Mon = RIGHT(pScope, 2) AND Yr = LEFT(pScope, 4) AND EntityNo = pNo;
    WHEN 'Petty' THEN SELECT COUNT(*) INTO pTaken FROM petty WHERE pettyid = pNo;
    WHEN 'SubInvoice' THEN
      SELECT COUNT(*) INTO pTaken FROM invoices WHERE custid = CAST(pScope AS SIGNED) AND subinvno = pNo;
    WHEN 'TR' THEN INSERT INTO trsn (trsn) VALUES (pNo);
    WHEN 'Invoice' THEN INSERT INTO invno (invno) VALUES (pNo);
    WHEN 'Compromise' THEN INSERT INTO compromisn (sn) VALUES (pNo);
    WHEN 'Purchase' THEN INSERT INTO purchno (invno) VALUES (pNo);
    WHEN 'InvCompromise' THEN INSERT INTO invcompromisn (sn) VALUES (pNo);
    WHEN 'VendorCompromise' THEN INSERT INTO vendorcompromsn (sn) VALUES (pNo);
    WHEN 'CreditNote' THEN INSERT INTO creditnotesn (sn) VALUES (pNo);
    WHEN 'DebitNote' THEN INSERT INTO debitnotesn (sn) VALUES (pNo);
    WHEN 'MultiPetty' THEN INSERT INTO multipettysn (sn) VALUES (pNo);
    WHEN 'Proforma' THEN INSERT INTO proformainvno (invno) VALUES (pNo);
    WHEN 'ExtTR' THEN INSERT INTO extrsn (trsn) VALUES (pNo);
    WHEN 'Refund' THEN INSERT INTO rfsn (rfsn) VALUES (pNo);
    WHEN 'Claim' THEN INSERT INTO requestsn (Invoce_No) VALUES (pNo);
    WHEN 'InvoiceClaim' THEN INSERT INTO invrequestsn (Invoce_No) VALUES (pNo);
  END CASE;
END$$

-- The next number of a sequence the pool serves, inside the caller's
-- transaction: a month's journal entries (scope "yyyy-mm"), TR numbers,
-- custody numbers, a customer's invoice sub-numbers (scope its number), and
-- the company-wide sequences kept in a number table of their own
-- ('Invoice': invno, 'Compromise': compromisn, 'Purchase': purchno,
-- 'InvCompromise': invcompromisn, 'VendorCompromise': vendorcompromsn,
-- 'CreditNote': creditnotesn, 'DebitNote': debitnotesn, 'MultiPetty':
-- multipettysn, 'Proforma': proformainvno, 'ExtTR': extrsn, 'Refund':
-- rfsn, 'Claim': requestsn, 'InvoiceClaim': invrequestsn), where the number
-- is recorded. Every document's save draws a journal entry number and most
-- draw one of the others, so a sequence's counter row is not held by each
-- save until its commit (on a cluster node the commit waits for the
-- write-set's round among the nodes, and the saves would follow one
-- another at that pace): the counter is stepped 64 numbers at a time, and
-- the numbers past the one drawn wait in numberpool. A save takes the
-- pool's smallest number that no other save holds (a locking read that
-- skips held rows) and deletes it; a rollback puts it back, a commit keeps
-- it. A number some other writer put in the table (a claim of a number, an
-- import) is stepped over; one past the counter moves the sequence on
-- after it.
--
-- Locks: the saves run at READ COMMITTED (the program's sessions set it),
-- so a read of the pool locks the rows it takes and no gap, and reads a
-- scope's rows by the scope alone (a read with a bound on the number would
-- read, and wait for, the row past it, another scope's): a save that
-- finds every number held does not hold the top of the pool, where the
-- saver holding the counter row puts the next block, while it waits for
-- that row (at REPEATABLE READ the two waited on each other, as two saves
-- of new scopes did, whose pools go into one gap). The pool is made only
-- by a save holding the counter row; a save sees it running low with two
-- thirds of the block left and steps the counter then if no other save
-- holds it, long before a save finds it empty. A save that finds it empty
-- waits for the counter row, and takes the pool's smallest number or the
-- next after the counter. A number is given once whatever the isolation:
-- the counter row's lock, the pool row's, and the number table's key.
CREATE PROCEDURE spDrawPooled(IN pSeq VARCHAR(20), IN vScope VARCHAR(120), OUT pNo BIGINT)
BEGIN
  DECLARE vTop BIGINT DEFAULT 9223372036854775807;
  DECLARE vPooled INT DEFAULT 0;
  DECLARE vHeld INT DEFAULT 0;
  DECLARE vLast BIGINT DEFAULT NULL;
  DECLARE vLocked BIGINT DEFAULT NULL;
  DECLARE vInUse BIGINT DEFAULT 0;
  DECLARE vFrom BIGINT;
  DECLARE vUsed INT DEFAULT 0;
  DECLARE vProbe INT DEFAULT 0;
  -- A read that finds no row leaves its variables NULL.
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  -- Plain reads (SELECT ... INTO: a condition holding a query would read
  -- with shared locks) here: whether the scope has a pool, and whether a
  -- number was written past its counter (the pool's numbers are then behind
  -- it).
  SELECT COUNT(*) INTO vPooled FROM numberpool WHERE seq = pSeq AND scope = vScope AND no = vTop;
  IF vPooled THEN
    SELECT lastno INTO vLast FROM numbercounter WHERE seq = pSeq AND scope = vScope;
    CALL spPoolInUse(pSeq, vScope, NULL, vInUse);
    IF vLast IS NULL OR vInUse > vLast THEN
      SET vPooled = 0;
    END IF;
  END IF;
  draw: LOOP
    SET pNo = NULL;
    IF vHeld OR vPooled THEN
      -- By the scope's prefix of the key only (no + 0: compared on the row
      -- read, not a bound of the read): the read stops where the scope's
      -- rows end and never reads the first row of the next scope, which a
      -- save of another sequence, month or customer may hold while it
      -- waits for this one.
      SELECT no INTO pNo FROM numberpool WHERE seq = pSeq AND scope = vScope AND no + 0 < vTop
        ORDER BY no LIMIT 1 FOR UPDATE SKIP LOCKED;
    END IF;
    IF vProbe THEN
      -- Holding the counter row, found no pool: the numbers past the
      -- counter, read with their locks once the pool has been read (a
      -- number another writer is putting past the counter is waited for
      -- and then stepped over).
      SET vProbe = 0;
      CALL spPoolInUse(pSeq, vScope, vLast, vInUse);
      IF vInUse > vLast THEN
        -- A number written past the counter: the numbers below it are not
        -- given any more (the one just read either), the sequence goes on
        -- after it.
        DELETE FROM numberpool WHERE seq = pSeq AND scope = vScope AND no + 0 < vTop;
        SET pNo = NULL;
      END IF;
    END IF;
    IF pNo IS NOT NULL THEN
      DELETE FROM numberpool WHERE seq = pSeq AND scope = vScope AND no = pNo;
      CALL spPoolClaim(pSeq, vScope, pNo, vUsed);
      IF vUsed THEN
        ITERATE draw;
      END IF;
      IF vHeld = 0 AND pNo + 44 > vLast THEN
        -- Running low: the next block, unless another save is stepping the counter.
        SET vLocked = NULL;
        SELECT lastno INTO vLocked FROM numbercounter WHERE seq = pSeq AND scope = vScope
          FOR UPDATE SKIP LOCKED;
        IF vLocked IS NOT NULL THEN
          SET vHeld = 1;
        END IF;
      END IF;
      IF vHeld = 0 THEN
        LEAVE draw;
      END IF;
      SELECT lastno INTO vLast FROM numbercounter WHERE seq = pSeq AND scope = vScope FOR UPDATE;
      IF pNo + 44 <= vLast THEN
        LEAVE draw;
      END IF;
      SET vFrom = GREATEST(vLast, vInUse) + 1;
    ELSEIF vHeld = 0 THEN
      -- No pool, or every number in it is being drawn: wait for the counter
      -- row, made first when the scope has none (spCounterRow).
      SET vLast = NULL;
      SELECT lastno INTO vLast FROM numbercounter WHERE seq = pSeq AND scope = vScope FOR UPDATE;
      IF vLast IS NULL THEN
        CALL spCounterRow(pSeq, vScope);
        SELECT lastno INTO vLast FROM numbercounter WHERE seq = pSeq AND scope = vScope FOR UPDATE;
      END IF;
      SET vHeld = 1;
      SET vProbe = 1;
      ITERATE draw;
    ELSE
      -- The counter held and the pool empty: the number after the counter
      -- and every number in use, the first free one when another writer
      -- holds it.
      SET pNo = GREATEST(vLast, vInUse);
      claim: LOOP
        SET pNo = pNo + 1;
        CALL spPoolClaim(pSeq, vScope, pNo, vUsed);
        IF vUsed = 0 THEN
          LEAVE claim;
        END IF;
      END LOOP;
      SET vFrom = pNo + 1;
      INSERT IGNORE INTO numberpool (seq, scope, no) VALUES (pSeq, vScope, vTop);
    END IF;
    -- (A number already there, left from before its counter row was
    -- removed, stays as it is.)
    INSERT IGNORE INTO numberpool (seq, scope, no) SELECT pSeq, vScope, vFrom + seq FROM seq_0_to_63;
    UPDATE numbercounter SET lastno = vFrom + 63 WHERE seq = pSeq AND scope = vScope;
    LEAVE draw;
  END LOOP;
END$$

-- The next journal entry number of a month ("01".."12") and year, inside
-- the caller's transaction.
CREATE PROCEDURE spDrawEntry(IN pMon CHAR(2), IN pYr CHAR(4), OUT pNo BIGINT)
BEGIN
  CALL spDrawPooled('JournalEntry', CONCAT(pYr, '-', pMon), pNo);
END$$

-- The next TR number, recorded in trsn, inside the caller's transaction.
CREATE PROCEDURE spDrawTR(OUT pNo BIGINT)
BEGIN
  CALL spDrawPooled('TR', '', pNo);
END$$

-- The next number of a company-wide sequence kept in a number table of its
-- own, recorded there, inside the caller's transaction.
CREATE PROCEDURE spDrawListed(IN pSeq VARCHAR(16), OUT pNo BIGINT)
BEGIN
  CALL spDrawPooled(pSeq, '', pNo);
END$$

-- The next receipt ('Receipt') or payment ('Paidout') number of a cash
-- account in a currency and branch, inside the caller's transaction: the
-- counter row is stepped and held, then the top of the box's index is read
-- (the counter never falls behind numbers written around it). Every save
-- that puts a number into a box holds this counter row (here or in
-- spDrawOpeningNo) until it ends, so once it is held every number of the box
-- is committed and a plain read sees it (at READ COMMITTED; at REPEATABLE
-- READ see below). The reads lock nothing: a locked
-- one waited on the box's top voucher while a modification moving that
-- voucher to another box held it, and that modification, drawing there,
-- waited on the top voucher of a move the other way, in a circle.
-- One call, so a save holds the box's counter for one round trip less.
-- Vouchers of kind 22 (opening balances, numbered 99999 or above:
-- spDrawOpeningNo) do not raise the box's numbering, but their number is
-- still taken: a box whose own vouchers reach it goes past it, so no number
-- is given twice (the box's unique key is the last guard). In the
-- common case the top of the box is a voucher of its own and one read
-- decides; only a box with an opening voucher on top reads further.
-- At REPEATABLE READ (where a server that logs by statement keeps the
-- saves) a plain read shows what was committed when the transaction first
-- read: a voucher of the box committed since took its number under the
-- counter, which stands past it, but an opening committed since, while
-- this save waited for the counter, is not shown, and its number is not
-- below the counter. An opening's number is 99999 or above, so a number
-- from there up is looked for again by the box's unique key with a lock,
-- which reads it as committed (a number below is never an opening's). A
-- look that finds the number locks that voucher alone; one that finds it
-- free holds the gap at it, where only a save holding this counter puts a
-- number of the box.
CREATE PROCEDURE spDrawBoxNo(IN pSeq VARCHAR(16), IN pOffice INT, IN pCurr VARCHAR(120), IN pAcc VARCHAR(120),
                             OUT pNo BIGINT)
BEGIN
  DECLARE vTop BIGINT DEFAULT NULL;
  DECLARE vTopKind BIGINT DEFAULT NULL;
  DECLARE vInUse BIGINT DEFAULT NULL;
  DECLARE vTaken INT DEFAULT 0;
  DECLARE vScope VARCHAR(255) DEFAULT CONCAT(pOffice, '/', pCurr, '/', pAcc);
  DECLARE vCounter BIGINT;
  -- A read that finds no row leaves its variables NULL.
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  UPDATE numbercounter SET lastno = LAST_INSERT_ID(lastno + 1) WHERE seq = pSeq AND scope = vScope;
  IF ROW_COUNT() = 0 THEN
    -- The box's first number: its counter row is made first (spCounterRow).
    CALL spCounterRow(pSeq, vScope);
    UPDATE numbercounter SET lastno = LAST_INSERT_ID(lastno + 1) WHERE seq = pSeq AND scope = vScope;
  END IF;
  SET vCounter = LAST_INSERT_ID();
  SET pNo = vCounter;
  IF pSeq = 'Receipt' THEN
    SELECT receiptNo, srvcode INTO vTop, vTopKind FROM receipt
      WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc
      ORDER BY receiptNo DESC LIMIT 1;
  ELSE
    SELECT returnno, srvcode INTO vTop, vTopKind FROM paidout
      WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc
      ORDER BY returnno DESC LIMIT 1;
  END IF;
  IF vTop IS NOT NULL AND IF(pSeq = 'Receipt', vTopKind <> 22, NOT (vTopKind <=> 22)) THEN
    -- The box's own voucher on top: nothing above it is taken.
    IF vTop >= pNo THEN
      SET pNo = vTop + 1;
    END IF;
  ELSEIF vTop IS NOT NULL THEN
    -- An opening voucher on top: the box's own largest below it, then past
    -- every number some voucher of the box already holds.
    IF pSeq = 'Receipt' THEN
      SELECT receiptNo INTO vInUse FROM receipt
        WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND srvcode <> 22
        ORDER BY receiptNo DESC LIMIT 1;
    ELSE
      SELECT returnno INTO vInUse FROM paidout
        WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND NOT (srvcode <=> 22)
        ORDER BY returnno DESC LIMIT 1;
    END IF;
    IF vInUse >= pNo THEN
      SET pNo = vInUse + 1;
    END IF;
    REPEAT
      IF pSeq = 'Receipt' THEN
        SELECT COUNT(*) INTO vTaken FROM receipt
          WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND receiptNo = pNo;
      ELSE
        SELECT COUNT(*) INTO vTaken FROM paidout
          WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND returnno = pNo;
      END IF;
      IF vTaken > 0 THEN
        SET pNo = pNo + 1;
      END IF;
    UNTIL vTaken = 0 END REPEAT;
  END IF;
  IF pNo >= 99999 THEN
    REPEAT
      IF pSeq = 'Receipt' THEN
        SELECT COUNT(*) INTO vTaken FROM receipt
          WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND boxno = pNo LOCK IN SHARE MODE;
      ELSE
        SELECT COUNT(*) INTO vTaken FROM paidout
          WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND boxno = pNo LOCK IN SHARE MODE;
      END IF;
      IF vTaken > 0 THEN
        SET pNo = pNo + 1;
      END IF;
    UNTIL vTaken = 0 END REPEAT;
  END IF;
  IF pNo <> vCounter THEN
    UPDATE numbercounter SET lastno = pNo WHERE seq = pSeq AND scope = vScope;
  END IF;
END$$

-- The number of an opening balance's voucher row (kind 22) in a cash
-- account's receipts ('Receipt') or payments ('Paidout'), inside the
-- caller's transaction: 99999, or, in a box whose own vouchers already hold
-- it, the number after the box's largest. The box's counter row is held as
-- spDrawBoxNo holds it, but not stepped (an opening does not raise the
-- box's numbering), so a voucher of the box drawn at the same moment either
-- comes first and is seen here, or waits and steps past the opening. With
-- the counter held the box's vouchers are read plainly, as spDrawBoxNo
-- reads them: a locking read along the number's index held other boxes'
-- openings numbered alike, which a save removing one of them held by its
-- key (a deadlock between two openings of two boxes).
-- A plain read shows what was committed when the transaction first read
-- (at REPEATABLE READ, where a server that logs by statement keeps the
-- saves) or when the statement began: an opening has read much before its
-- draw, and a voucher of the box committed since, while the opening waited
-- for the counter, is not shown. Such a voucher took its number under the
-- counter, which was left at or past it and is read here with its lock, as
-- it stands: every number above the counter that the box holds is older
-- (an older release's, or the opening's own, which its save has removed;
-- the account's row its save locked first keeps any other opening of the
-- box away). So 99999 is free when the reads find it free and either the
-- counter is below it or they show a voucher of the box past it (vouchers
-- are committed in the order of their numbers); the number after the box's
-- largest is past both the counter and the largest the reads show.
CREATE PROCEDURE spDrawOpeningNo(IN pSeq VARCHAR(16), IN pOffice INT, IN pCurr VARCHAR(120), IN pAcc VARCHAR(120),
                                 OUT pNo BIGINT)
BEGIN
  DECLARE vTaken INT DEFAULT 0;
  DECLARE vTop BIGINT DEFAULT NULL;
  DECLARE vCounter BIGINT DEFAULT NULL;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  SELECT lastno INTO vCounter FROM numbercounter WHERE seq = pSeq AND scope = CONCAT(pOffice, '/', pCurr, '/', pAcc)
    FOR UPDATE;
  IF vCounter IS NULL THEN
    CALL spCounterRow(pSeq, CONCAT(pOffice, '/', pCurr, '/', pAcc));
    SELECT lastno INTO vCounter FROM numbercounter WHERE seq = pSeq AND scope = CONCAT(pOffice, '/', pCurr, '/', pAcc)
      FOR UPDATE;
  END IF;
  SET pNo = 99999;
  IF pSeq = 'Receipt' THEN
    SELECT COUNT(*) INTO vTaken FROM receipt
      WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND receiptNo = pNo;
    IF vTaken > 0 OR vCounter >= pNo THEN
      SELECT receiptNo INTO vTop FROM receipt
        WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc ORDER BY receiptNo DESC LIMIT 1;
    END IF;
  ELSE
    SELECT COUNT(*) INTO vTaken FROM paidout
      WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc AND returnno = pNo;
    IF vTaken > 0 OR vCounter >= pNo THEN
      SELECT returnno INTO vTop FROM paidout
        WHERE officeid = pOffice AND xcurr = pCurr AND fracc = pAcc ORDER BY returnno DESC LIMIT 1;
    END IF;
  END IF;
  IF vTaken > 0 OR (vCounter >= pNo AND IFNULL(vTop, 0) <= pNo) THEN
    SET pNo = GREATEST(vCounter, IFNULL(vTop, 0)) + 1;
  END IF;
END$$

-- The next custody number (petty.pettyid), inside the caller's
-- transaction.
CREATE PROCEDURE spDrawPettyNo(OUT pNo BIGINT)
BEGIN
  CALL spDrawPooled('Petty', '', pNo);
END$$

-- The next sub-number of a customer's invoices, inside the caller's
-- transaction.
CREATE PROCEDURE spDrawSubInvoiceNo(IN pCust INT, OUT pNo BIGINT)
BEGIN
  CALL spDrawPooled('SubInvoice', CONCAT(pCust), pNo);
END$$

-- Blocks of numbers for a save that writes many documents of a kind in one
-- transaction (the services of an import): the counter steps by pCount in
-- the one statement that also locks its row until the transaction ends,
-- and pFirst is the first of the block, pFirst to pFirst + pCount - 1 being
-- this caller's alone. The same counters and the same steps as
-- spStepGenUSN and spStepInvNo, which give a block of one.
CREATE PROCEDURE spStepGenUSNBlock(IN pCount INT, OUT pFirst BIGINT)
BEGIN
  IF pCount IS NULL OR pCount < 1 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'spStepGenUSNBlock: a block holds at least one number';
  END IF;
  INSERT INTO genusn (id, usn) VALUES (1, pCount) ON DUPLICATE KEY UPDATE usn = LAST_INSERT_ID(usn + pCount);
  SET pFirst = IF(ROW_COUNT() = 1, 1, LAST_INSERT_ID() - pCount + 1);
END$$

CREATE PROCEDURE spStepInvNoBlock(IN pInvType VARCHAR(10), IN pInvYear INT, IN pCount INT, OUT pFirst INT)
BEGIN
  IF pCount IS NULL OR pCount < 1 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'spStepInvNoBlock: a block holds at least one number';
  END IF;
  -- An update of the row by its key locks that row alone; the row missing
  -- (the type's first number of a year), it is made first.
  UPDATE invnoseq SET InvNo = LAST_INSERT_ID(InvNo + pCount) WHERE InvType = pInvType AND InvYr = pInvYear;
  IF ROW_COUNT() = 0 THEN
    CALL spInvNoYear(pInvType, pInvYear);
    UPDATE invnoseq SET InvNo = LAST_INSERT_ID(InvNo + pCount) WHERE InvType = pInvType AND InvYr = pInvYear;
    IF ROW_COUNT() = 0 THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'spStepInvNoBlock: no counter row for the invoice type and year';
    END IF;
  END IF;
  SET pFirst = LAST_INSERT_ID() - pCount + 1;
END$$

-- Makes the counter row of an invoice type in a year, at 0, inside the
-- caller's transaction, unless it is there. The row is made under the lock
-- of the gate row that exists beforehand (checkgate 'invnoseq'), taken at
-- the place of the invoice number in the lock order, and looked for again
-- under it: one save makes the row while the others wait on the gate and
-- then find it. Several saves inserting the one key at once each waited on
-- the gap of the key's index for another's insert, in a circle (the first
-- invoices of a new year). The row made is held until the caller ends.
CREATE PROCEDURE spInvNoYear(IN pInvType VARCHAR(10), IN pInvYear INT)
BEGIN
  DECLARE vThere INT DEFAULT 0;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  -- Called outside a transaction, each statement ends on its own and the
  -- gate holds nothing: a caller that finds the row made meanwhile goes on.
  DECLARE CONTINUE HANDLER FOR 1062 BEGIN END;
  UPDATE checkgate SET passes = passes + 1 WHERE gate = 'invnoseq' AND share = 0;
  SELECT COUNT(*) INTO vThere FROM invnoseq WHERE InvType = pInvType AND InvYr = pInvYear FOR UPDATE;
  IF vThere = 0 THEN
    INSERT INTO invnoseq (InvType, InvYr, InvNo) VALUES (pInvType, pInvYear, 0);
  END IF;
END$$

-- Makes the counter row of a numbercounter sequence's scope, at 0, inside
-- the caller's transaction, unless it is there: as spInvNoYear does, under
-- the sequence's gate row (checkgate, named after the sequence), taken at
-- that counter's place in the lock order, and looked for again under it.
-- A rival that found no row waits on the gate, not on a row being inserted:
-- several saves inserting one new key at once, the first undone, were left
-- each holding the key's gap and waiting to insert into it (a deadlock).
CREATE PROCEDURE spCounterRow(IN pSeq VARCHAR(20), IN pScope VARCHAR(120))
BEGIN
  DECLARE vThere INT DEFAULT 0;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  -- Called outside a transaction, each statement ends on its own and the
  -- gate holds nothing: a caller that finds the row made meanwhile goes on.
  DECLARE CONTINUE HANDLER FOR 1062 BEGIN END;
  UPDATE checkgate SET passes = passes + 1 WHERE gate = pSeq AND share = 0;
  SELECT COUNT(*) INTO vThere FROM numbercounter WHERE seq = pSeq AND scope = pScope FOR UPDATE;
  IF vThere = 0 THEN
    INSERT INTO numbercounter (seq, scope, lastno) VALUES (pSeq, pScope, 0);
  END IF;
END$$

-- Run by the closing form before the daily dump; it changes nothing.
CREATE PROCEDURE DoIt()
BEGIN
  DO 0;
END$$

DELIMITER ;
