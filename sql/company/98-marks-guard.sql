-- The marks that tie a customer-ledger or vendor-ledger row to another
-- document: its settlement (the flag `applyx` / `applied` and the number in
-- `compromise`) and, for a customer row, its claim (`requested`, the claim's
-- line in `finalrequest.movesn`). The program refuses, in the statement that
-- commits, to settle a row that carries another settlement and to take away
-- a settled or claimed row, naming the other document; these triggers are
-- the net under it, for whoever writes: a settlement number is not written
-- over by another one, and a settled or claimed row is not deleted. A path
-- that may take such a row away releases its marks first, in the same
-- transaction (the undo of a settlement, the void of a settled voucher).
--
-- A row is on a claim while its mark is set or a claim's line names it (by
-- its key; a line of a claim saved before lines kept the key, by its
-- document, status and customer): either alone holds it, so a mark cleared
-- past the claim form leaves the row held by its line. Its claim's number is
-- read with a shared lock, as the row itself is read under its lock by the
-- statement that fires the trigger, so the refusal names a claim another
-- workstation committed after the writer's transaction began. A claimed row
-- keeps its debit, credit and currency (what the claim asks of its
-- customer) until it leaves its claim.
--
-- A read of the ledger inside these triggers locks what it reads (a
-- statement that writes reads under lock), so it goes by the number's index
-- and reads only the rows of that number.
--
-- A number "0" or empty is no settlement. A row carries a settlement when
-- its flag is set, or its number on any row but an open carried difference
-- (kind 9, flag clear), which keeps the number of the settlement whose
-- difference it carries forward while it is itself an open item: the
-- posting layer reads it the same way (ledger::carriesSettlement). A
-- settlement's rows are one party's, and a claimed row keeps the key its
-- claim's line names. The refusals carry the SQLSTATE
-- the program answers as a save's refusal. The workstations' account has no
-- right to drop or change a trigger. Every statement may run again on an
-- existing database (read by the mariadb client and the program's own script
-- runner, both honour DELIMITER).

DELIMITER $$

CREATE OR REPLACE TRIGGER agentmove_marks_on_update BEFORE UPDATE ON agentmove FOR EACH ROW
BEGIN
  DECLARE vWas VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT IF(TRIM(IFNULL(OLD.compromise, '')) = '0', '', TRIM(IFNULL(OLD.compromise, '')));
  DECLARE vNow VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT IF(TRIM(IFNULL(NEW.compromise, '')) = '0', '', TRIM(IFNULL(NEW.compromise, '')));
  DECLARE vWasSettled BOOLEAN DEFAULT FALSE;
  DECLARE vNowSettled BOOLEAN DEFAULT FALSE;
  DECLARE vOther VARCHAR(20) CHARACTER SET utf8mb4;
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  DECLARE vClaim VARCHAR(20) CHARACTER SET utf8mb4;
  SET vWasSettled = OLD.applyx <> 0 OR (vWas <> '' AND NOT (OLD.srvcode <=> 9));
  SET vNowSettled = NEW.applyx <> 0 OR (vNow <> '' AND NOT (NEW.srvcode <=> 9));
  IF vWasSettled AND vWas <> '' AND vNow <> '' AND vNow <> vWas THEN
    SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' مسواة بالتسوية رقم ', vWas,
                       '، لا يمكن تسويتها بالتسوية رقم ', vNow, ' قبل الغاء تلك التسوية');
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  END IF;
  -- A row moved to another customer would leave its settlement netting
  -- another customer's rows, or its claim asking the first customer for it.
  IF NOT (OLD.agentid <=> NEW.agentid) THEN
    IF vWasSettled AND vNowSettled THEN
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' مسواة بالتسوية رقم ', vWas,
                         '، لا يمكن نقلها الى عميل اخر قبل الغاء التسوية');
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    ELSEIF (OLD.requested <> 0 AND NEW.requested <> 0)
           OR EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = OLD.sn)
           OR EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = 0 AND f.tktno = OLD.Docno
                      AND f.agentid <=> OLD.agentid AND f.status <=> OLD.Status) THEN
      SET vClaim = COALESCE(
        (SELECT MAX(f.requestno) FROM finalrequest f WHERE f.movesn = OLD.sn LOCK IN SHARE MODE),
        (SELECT MAX(f.requestno) FROM finalrequest f WHERE f.movesn = 0 AND f.tktno = OLD.Docno
         AND f.agentid <=> OLD.agentid AND f.status <=> OLD.Status LOCK IN SHARE MODE));
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')),
                         IFNULL(CONCAT(' داخلة في المطالبة رقم ', vClaim, '، لا يمكن نقلها الى عميل اخر قبل رفعها من المطالبة'),
                                ' معلمة كمطالب بها، لا يمكن نقلها الى عميل اخر قبل الغاء مطالبتها'));
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
  -- A number given to a row, or kept by a row that changes customer, is a
  -- settlement of that customer's rows only. (A refund paid on account
  -- books its value on the receiving account too, a row of kind 23 that
  -- carries the settlement's number beside the customer's own.)
  IF vNow <> '' AND (vNow <> vWas OR NOT (OLD.agentid <=> NEW.agentid)) THEN
    SET vOther = (SELECT MAX(TRIM(IFNULL(o.agentid, ''))) FROM agentmove o FORCE INDEX (ix_agentmove_compromise)
                  WHERE o.compromise = NEW.compromise AND o.sn <> OLD.sn AND NOT (o.agentid <=> NEW.agentid)
                    AND NOT (o.srvcode <=> 23));
    IF vOther IS NOT NULL THEN
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ': التسوية رقم ', vNow,
                         ' تسوية حركات العميل رقم ', vOther, '، لا يمكن ان تجمع تسوية واحدة حركات اكثر من عميل');
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
  -- What a claim asks of its customer: the row's debit less its credit, in
  -- its currency; and its line names the row by the row's key.
  IF NOT (OLD.Debit <=> NEW.Debit AND OLD.Credit <=> NEW.Credit AND OLD.sn <=> NEW.sn
          AND UPPER(TRIM(IFNULL(OLD.xcurr, ''))) = UPPER(TRIM(IFNULL(NEW.xcurr, '')))) THEN
    IF (OLD.requested <> 0 AND (NEW.requested <> 0 OR NOT (OLD.sn <=> NEW.sn)))
       OR EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = OLD.sn)
       OR EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = 0 AND f.tktno = OLD.Docno
                  AND f.agentid <=> OLD.agentid AND f.status <=> OLD.Status) THEN
      SET vClaim = COALESCE(
        (SELECT MAX(f.requestno) FROM finalrequest f WHERE f.movesn = OLD.sn LOCK IN SHARE MODE),
        (SELECT MAX(f.requestno) FROM finalrequest f WHERE f.movesn = 0 AND f.tktno = OLD.Docno
         AND f.agentid <=> OLD.agentid AND f.status <=> OLD.Status LOCK IN SHARE MODE));
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')),
                         IF(OLD.sn <=> NEW.sn,
                            IFNULL(CONCAT(' داخلة في المطالبة رقم ', vClaim, '، لا يمكن تغيير مبلغها او عملتها قبل رفعها من المطالبة'),
                                   ' معلمة كمطالب بها، لا يمكن تغيير مبلغها او عملتها قبل الغاء مطالبتها'),
                            CONCAT(' داخلة في المطالبة رقم ', IFNULL(vClaim, ''), '، لا يمكن تغيير مفتاحها قبل رفعها من المطالبة')));
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER agentmove_marks_on_delete BEFORE DELETE ON agentmove FOR EACH ROW
BEGIN
  DECLARE vWas VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT IF(TRIM(IFNULL(OLD.compromise, '')) = '0', '', TRIM(IFNULL(OLD.compromise, '')));
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  DECLARE vClaim VARCHAR(20) CHARACTER SET utf8mb4;
  IF OLD.applyx <> 0 OR (vWas <> '' AND NOT (OLD.srvcode <=> 9)) THEN
    SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' داخلة في التسوية رقم ', vWas,
                       '، لا يمكن حذفها او الغاؤها قبل الغاء التسوية');
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  ELSEIF OLD.requested <> 0
         OR EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = OLD.sn)
         OR EXISTS (SELECT 1 FROM finalrequest f WHERE f.movesn = 0 AND f.tktno = OLD.Docno
                    AND f.agentid <=> OLD.agentid AND f.status <=> OLD.Status) THEN
    SET vClaim = COALESCE(
      (SELECT MAX(f.requestno) FROM finalrequest f WHERE f.movesn = OLD.sn LOCK IN SHARE MODE),
      (SELECT MAX(f.requestno) FROM finalrequest f WHERE f.movesn = 0 AND f.tktno = OLD.Docno
       AND f.agentid <=> OLD.agentid AND f.status <=> OLD.Status LOCK IN SHARE MODE));
    SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')),
                       IFNULL(CONCAT(' داخلة في المطالبة رقم ', vClaim, '، لا يمكن حذفها او الغاؤها قبل رفعها من المطالبة'),
                              ' معلمة كمطالب بها، لا يمكن حذفها او الغاؤها قبل الغاء مطالبتها'));
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  END IF;
END$$

CREATE OR REPLACE TRIGGER vendorstatment_marks_on_update BEFORE UPDATE ON vendorstatment FOR EACH ROW
BEGIN
  DECLARE vWas VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT IF(TRIM(IFNULL(OLD.compromise, '')) = '0', '', TRIM(IFNULL(OLD.compromise, '')));
  DECLARE vNow VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT IF(TRIM(IFNULL(NEW.compromise, '')) = '0', '', TRIM(IFNULL(NEW.compromise, '')));
  DECLARE vWasSettled BOOLEAN DEFAULT FALSE;
  DECLARE vNowSettled BOOLEAN DEFAULT FALSE;
  DECLARE vOther VARCHAR(20) CHARACTER SET utf8mb4;
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  SET vWasSettled = OLD.applied <> 0 OR (vWas <> '' AND NOT (OLD.srvstype <=> 9));
  SET vNowSettled = NEW.applied <> 0 OR (vNow <> '' AND NOT (NEW.srvstype <=> 9));
  IF vWasSettled AND vWas <> '' AND vNow <> '' AND vNow <> vWas THEN
    SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' مسواة بالتسوية رقم ', vWas,
                       '، لا يمكن تسويتها بالتسوية رقم ', vNow, ' قبل الغاء تلك التسوية');
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  END IF;
  -- A row moved to another vendor would leave its settlement netting
  -- another vendor's rows.
  IF NOT (OLD.vendorid <=> NEW.vendorid) AND vWasSettled AND vNowSettled THEN
    SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' مسواة بالتسوية رقم ', vWas,
                       '، لا يمكن نقلها الى مزود اخر قبل الغاء التسوية');
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  END IF;
  -- A number given to a row, or kept by a row that changes vendor, is a
  -- settlement of that vendor's rows only.
  IF vNow <> '' AND (vNow <> vWas OR NOT (OLD.vendorid <=> NEW.vendorid)) THEN
    SET vOther = (SELECT MAX(TRIM(IFNULL(o.vendorid, ''))) FROM vendorstatment o
                  FORCE INDEX (ix_vendorstatment_compromise) WHERE o.compromise = NEW.compromise AND o.sn <> OLD.sn AND NOT (o.vendorid <=> NEW.vendorid));
    IF vOther IS NOT NULL THEN
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ': التسوية رقم ', vNow,
                         ' تسوية حركات المزود رقم ', vOther, '، لا يمكن ان تجمع تسوية واحدة حركات اكثر من مزود');
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER vendorstatment_marks_on_delete BEFORE DELETE ON vendorstatment FOR EACH ROW
BEGIN
  DECLARE vWas VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT IF(TRIM(IFNULL(OLD.compromise, '')) = '0', '', TRIM(IFNULL(OLD.compromise, '')));
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  IF OLD.applied <> 0 OR (vWas <> '' AND NOT (OLD.srvstype <=> 9)) THEN
    SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' داخلة في التسوية رقم ', vWas,
                       '، لا يمكن حذفها او الغاؤها قبل الغاء التسوية');
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  END IF;
END$$

DELIMITER ;

-- A claim's line names its customer-ledger row (`movesn`; 0 for a line of
-- a claim saved before lines kept it). The row must stand, the claim's
-- customer's, when the line is written: a row deleted or moved to another
-- customer since the line was chosen would be asked of the customer though
-- his ledger no longer holds it. Read with a lock, so a delete waiting on
-- the row then meets its claim mark.

DELIMITER $$

CREATE OR REPLACE TRIGGER finalrequest_row_stands BEFORE INSERT ON finalrequest FOR EACH ROW
BEGIN
  DECLARE vRows INT DEFAULT 0;
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  IF IFNULL(NEW.movesn, 0) <> 0 THEN
    SELECT COUNT(*) INTO vRows FROM agentmove a WHERE a.sn = NEW.movesn AND a.agentid <=> NEW.agentid FOR UPDATE;
    IF vRows = 0 THEN
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(NEW.tktno, '')),
                         ' لم تعد في حساب العميل منذ اختيارها، لم يتم حفظ المطالبة');
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
END$$

DELIMITER ;

-- The ledger by invoices (`invmovement`) is settled alike: the flag
-- `applyx`, the settlement's number a whole number in `compromise` (0:
-- none). A settled row is netted against the other rows of its settlement
-- and the statement by invoices lists only the open ones, so while the
-- flag holds it the row is not deleted, is not given another settlement's
-- number, and keeps its customer, its local debit and credit, its amount
-- and its currency. A statement that releases the row (the flag 0) may
-- change it. An open line that carries a settlement's difference keeps that
-- settlement's number with the flag 0: it is no settled row. A settlement's
-- rows, its carried line among them, are one customer's: a number given to
-- a row, or kept by a row given another customer, that another customer's
-- row carries is refused (the statement by invoices of the first customer
-- would show his row paid by the other's).

DELIMITER $$

CREATE OR REPLACE TRIGGER invmovement_marks_on_update BEFORE UPDATE ON invmovement FOR EACH ROW
BEGIN
  DECLARE vWas VARCHAR(20) CHARACTER SET utf8mb4 DEFAULT LPAD(OLD.compromise, GREATEST(6, CHAR_LENGTH(OLD.compromise)), '0');
  DECLARE vOther VARCHAR(20) CHARACTER SET utf8mb4;
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  IF OLD.applyx <> 0 AND NEW.applyx <> 0 THEN
    IF OLD.compromise <> NEW.compromise THEN
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' مسواة بالتسوية بالفواتير رقم ', vWas,
                         '، لا يمكن تسويتها بالتسوية رقم ', LPAD(NEW.compromise, GREATEST(6, CHAR_LENGTH(NEW.compromise)), '0'),
                         ' قبل الغاء تلك التسوية');
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    ELSEIF NOT (TRIM(IFNULL(OLD.agencyid, '')) <=> TRIM(IFNULL(NEW.agencyid, ''))) OR OLD.Debit <> NEW.Debit
           OR OLD.Credit <> NEW.Credit OR OLD.amount <> NEW.amount
           OR NOT (TRIM(IFNULL(OLD.xcurr, '')) <=> TRIM(IFNULL(NEW.xcurr, ''))) THEN
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' داخلة في التسوية بالفواتير رقم ', vWas,
                         '، لا يمكن تغيير مبلغها او عملتها او عميلها قبل الغاء التسوية');
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
  IF NEW.compromise <> 0 AND (NEW.compromise <> OLD.compromise
                              OR NOT (TRIM(IFNULL(OLD.agencyid, '')) <=> TRIM(IFNULL(NEW.agencyid, '')))) THEN
    SET vOther = (SELECT MAX(TRIM(IFNULL(o.agencyid, ''))) FROM invmovement o FORCE INDEX (ix_invmovement_compromise)
                  WHERE o.compromise = NEW.compromise AND o.sn <> OLD.sn
                    AND NOT (TRIM(IFNULL(o.agencyid, '')) <=> TRIM(IFNULL(NEW.agencyid, ''))));
    IF vOther IS NOT NULL THEN
      SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ': التسوية بالفواتير رقم ',
                         LPAD(NEW.compromise, GREATEST(6, CHAR_LENGTH(NEW.compromise)), '0'),
                         ' تسوية حركات العميل رقم ', vOther, '، لا يمكن ان تجمع تسوية واحدة حركات اكثر من عميل');
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER invmovement_marks_on_delete BEFORE DELETE ON invmovement FOR EACH ROW
BEGIN
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  IF OLD.applyx <> 0 THEN
    SET vText = CONCAT('الحركة ', TRIM(IFNULL(OLD.Docno, '')), ' داخلة في التسوية بالفواتير رقم ',
                       LPAD(OLD.compromise, GREATEST(6, CHAR_LENGTH(OLD.compromise)), '0'),
                       '، لا يمكن حذفها او الغاؤها قبل الغاء التسوية');
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  END IF;
END$$

DELIMITER ;
