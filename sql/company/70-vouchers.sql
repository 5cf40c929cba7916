-- Tables of receipt and payment vouchers. Every statement may run again on
-- an existing database.

-- Receipt vouchers, numbered per branch, currency and cash account
-- (`receiptno`); opening balances (srvcode 22) stand outside that numbering.
CREATE TABLE IF NOT EXISTS receipt (
  sn        INT NOT NULL AUTO_INCREMENT,
  receiptno INT NULL,
  officeid  INT NULL,
  xcurr     VARCHAR(10) NULL,
  fracc     VARCHAR(20) NULL,
  srvcode   INT NULL,
  xstatus   VARCHAR(10) NULL,
  toacc     VARCHAR(20) NULL,
  xdate     DATE NULL,
  xmoney    DECIMAL(18,4) NULL,
  name      VARCHAR(150) NULL,
  docno     VARCHAR(50) NULL,
  bank      VARCHAR(150) NULL,
  chequeno  VARCHAR(50) NULL,
  PType     INT NULL,
  PRIMARY KEY (sn),
  KEY ix_receipt_no (officeid, xcurr, fracc, receiptno),
  KEY ix_receipt_receiptno (receiptno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Payment vouchers, numbered per branch, currency and cash account (`returnno`).
CREATE TABLE IF NOT EXISTS paidout (
  sn       INT NOT NULL AUTO_INCREMENT,
  returnno INT NULL,
  officeid INT NULL,
  xcurr    VARCHAR(10) NULL,
  fracc    VARCHAR(20) NULL,
  xstatus  VARCHAR(10) NULL,
  xdate    DATE NULL,
  bank     VARCHAR(150) NULL,
  chequeno VARCHAR(50) NULL,
  PRIMARY KEY (sn),
  KEY ix_paidout_no (officeid, xcurr, fracc, returnno),
  KEY ix_paidout_returnno (returnno)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Cancelled vouchers: number, kind, and the workstation's date and time of
-- the cancellation.
CREATE TABLE IF NOT EXISTS Cancel_recet (
  sn      INT NOT NULL AUTO_INCREMENT,
  DOCNO   INT NULL,
  RecType VARCHAR(50) NULL,
  Xdate   DATE NULL,
  XTime   TIME NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------- receipts
-- `CasaClosed` (1 locked, 0 open) is set and cleared by the cash-box period
-- lock; `chqflg` marks a cheque held until the bank confirms it; `seqsn` is
-- the operation that ties a voucher to its journal and ledger rows. The
-- other columns a voucher writes come with the opening balances' script
-- (71-openbalance-vouchers.sql). A row inserted without `srvcode` must still
-- count in the numbering (only 22, an opening balance, stands outside), so
-- it is never null.
ALTER TABLE receipt
  ADD COLUMN IF NOT EXISTS chqflg     TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS seqsn      BIGINT NULL,
  ADD COLUMN IF NOT EXISTS CasaClosed TINYINT(1) NOT NULL DEFAULT 0;
UPDATE receipt SET srvcode = 0 WHERE srvcode IS NULL;
ALTER TABLE receipt MODIFY COLUMN srvcode INT NOT NULL DEFAULT 0;
UPDATE receipt SET xstatus = 'NW' WHERE xstatus IS NULL;
ALTER TABLE receipt MODIFY COLUMN xstatus VARCHAR(10) NOT NULL DEFAULT 'NW';
CREATE INDEX IF NOT EXISTS ix_receipt_seqsn ON receipt (seqsn);
CREATE INDEX IF NOT EXISTS ix_receipt_cheque ON receipt (chequeno);
CREATE INDEX IF NOT EXISTS ix_receipt_period ON receipt (xdate, xcurr, officeid);

-- The payment vouchers' lock flag, set by the same period lock.
ALTER TABLE paidout
  ADD COLUMN IF NOT EXISTS CasaClosed TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS chqflg     TINYINT(1) NOT NULL DEFAULT 0;
