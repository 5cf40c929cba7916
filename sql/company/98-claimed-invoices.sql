-- An invoice on a claim of invoices: its mark (`requested`) is set or a
-- claim's line names it (`invrequests`: its number and customer); either
-- alone holds it, as a customer-ledger row is held by its claim
-- (98-marks-guard.sql). The claim asks the customer for the invoice's
-- amount, services and value in its currency, so a claimed invoice keeps
-- them, keeps its customer and stands (no void, no delete) until it leaves
-- its claim. The program refuses such a change in the statement that
-- commits, naming the claim; these triggers are the net under it, for
-- whoever writes. Its other columns (dates, texts, the mark itself) change
-- freely. An update that leaves every guarded column as it was reads no
-- claim.
--
-- The claim's number is read with a shared lock, as the invoice itself is
-- read under its lock by the statement that fires the trigger, so the
-- refusal names a claim another workstation committed after the writer's
-- transaction began. The refusals carry the SQLSTATE the program answers as
-- a save's refusal. Every statement may run again on an existing database.

DELIMITER $$

CREATE OR REPLACE TRIGGER invoices_claim_on_update BEFORE UPDATE ON invoices FOR EACH ROW
BEGIN
  DECLARE vVoided BOOLEAN DEFAULT NOT (OLD.Description <=> 'VOID') AND NEW.Description <=> 'VOID';
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  DECLARE vClaim VARCHAR(20) CHARACTER SET utf8mb4;
  IF vVoided
     OR NOT (OLD.custid <=> NEW.custid AND OLD.amount <=> NEW.amount AND OLD.sprcn <=> NEW.sprcn
             AND (CASE WHEN OLD.total = 0 AND OLD.paid <> 0 THEN OLD.amount ELSE OLD.total END)
                 <=> (CASE WHEN NEW.total = 0 AND NEW.paid <> 0 THEN NEW.amount ELSE NEW.total END)
             AND UPPER(TRIM(IFNULL(OLD.xcurr, ''))) = UPPER(TRIM(IFNULL(NEW.xcurr, '')))) THEN
    -- The mark cleared in the same statement frees an invoice no line names
    -- (one a claim's modification took off).
    IF (OLD.requested <> 0 AND NEW.requested <> 0)
       OR EXISTS (SELECT 1 FROM invrequests r WHERE r.invoiceno = OLD.invno AND r.agentid <=> OLD.custid) THEN
      SET vClaim = (SELECT MAX(r.requestno) FROM invrequests r WHERE r.invoiceno = OLD.invno
                    AND r.agentid <=> OLD.custid LOCK IN SHARE MODE);
      SET vText = CONCAT('الفاتورة رقم ', IFNULL(OLD.invno, ''),
                         IF(vVoided,
                            IFNULL(CONCAT(' مضافة الى المطالبة رقم ', vClaim, '، لا يمكن الغاؤها قبل حذفها من المطالبة'),
                                   ' معلمة كمطالب بها، لا يمكن الغاؤها قبل الغاء مطالبتها'),
                            IFNULL(CONCAT(' مضافة الى المطالبة رقم ', vClaim,
                                          '، لا يمكن تغيير مبلغها او عملتها او عميلها قبل حذفها من المطالبة'),
                                   ' معلمة كمطالب بها، لا يمكن تغيير مبلغها او عملتها او عميلها قبل الغاء مطالبتها')));
      SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
    END IF;
  END IF;
END$$

CREATE OR REPLACE TRIGGER invoices_claim_on_delete BEFORE DELETE ON invoices FOR EACH ROW
BEGIN
  DECLARE vText VARCHAR(500) CHARACTER SET utf8mb4;
  DECLARE vClaim VARCHAR(20) CHARACTER SET utf8mb4;
  IF OLD.requested <> 0
     OR EXISTS (SELECT 1 FROM invrequests r WHERE r.invoiceno = OLD.invno AND r.agentid <=> OLD.custid) THEN
    SET vClaim = (SELECT MAX(r.requestno) FROM invrequests r WHERE r.invoiceno = OLD.invno
                  AND r.agentid <=> OLD.custid LOCK IN SHARE MODE);
    SET vText = CONCAT('الفاتورة رقم ', IFNULL(OLD.invno, ''),
                       IFNULL(CONCAT(' مضافة الى المطالبة رقم ', vClaim, '، لا يمكن الغاؤها قبل حذفها من المطالبة'),
                              ' معلمة كمطالب بها، لا يمكن الغاؤها قبل الغاء مطالبتها'));
    SIGNAL SQLSTATE '45M01' SET MESSAGE_TEXT = vText;
  END IF;
END$$

DELIMITER ;
