-- Payment vouchers and the custody movements they hand out, and the index
-- of the cashier-file picker. Every statement may run again on an existing
-- database.

-- A payment's row is written whole by its save; one it writes without a
-- status is a new one, and its journal and ledger rows are found by its
-- operation serial.
UPDATE paidout SET xstatus = 'NW' WHERE xstatus IS NULL;
ALTER TABLE paidout MODIFY COLUMN xstatus VARCHAR(10) NOT NULL DEFAULT 'NW';
CREATE INDEX IF NOT EXISTS ix_paidout_seqsn ON paidout (seqsn);

-- Custody movements: money handed to a petty-cash holder (`pcredit`, with
-- its `balance` still to settle) and what was settled of it. `pid` is the
-- custody the movement belongs to: its record's number (75-payment-modify.sql;
-- a custody an older release handed out is known by its voucher's document
-- number, the box, "-", the six-digit voucher number: 98-custody-records.sql).
CREATE TABLE IF NOT EXISTS pettydetails (
  sn          INT NOT NULL AUTO_INCREMENT,
  pid         VARCHAR(50) NULL,
  pcredit     DECIMAL(18,4) NOT NULL DEFAULT 0,
  balance     DECIMAL(18,4) NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  xdate       DATE NULL,
  docno       VARCHAR(50) NULL,
  Frmacc      VARCHAR(20) NULL,
  toacc       VARCHAR(20) NULL,
  xcurr       VARCHAR(10) NULL,
  officeid    INT NULL,
  applied     INT NOT NULL DEFAULT 0,
  seqsn       BIGINT NULL,
  PRIMARY KEY (sn),
  KEY ix_pettydetails_pid (pid),
  KEY ix_pettydetails_seqsn (seqsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The picker lists one currency's items of a period, of one branch or of
-- all, and of one customer when asked.
CREATE INDEX IF NOT EXISTS ix_cashier_pick_customer ON cashier (custid, xcurr, xdate);
