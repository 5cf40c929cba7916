-- The register of debit and credit notes: one row per note saved. Credit
-- and debit notes are numbered apart (creditnotesn, debitnotesn, whose
-- primary keys keep each number once), so a note is its number together
-- with its type. A cash-box credit note, an opening balance of a cash or
-- bank account, carries the fixed number 999999. `seqsn` is the operation
-- serial every ledger row of the note carries (0 for a note saved before
-- notes carried one); `cancelled` marks a note cancelled, whose amount is
-- then 0 and which is no longer modified.
CREATE TABLE IF NOT EXISTS crdbtlist (
  sn          INT NOT NULL AUTO_INCREMENT,
  crddbtno    INT NOT NULL,
  XDate       DATE NULL,
  agentid     BIGINT NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  xtype       VARCHAR(10) NOT NULL,
  description VARCHAR(255) NULL,
  usersign    VARCHAR(50) NULL,
  acctype     INT NOT NULL DEFAULT 1,
  GLAccno     VARCHAR(20) NULL,
  xcurr       VARCHAR(10) NULL,
  branchid    INT NOT NULL DEFAULT 0,
  seqsn       BIGINT NOT NULL DEFAULT 0,
  cancelled   TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  KEY ix_crdbtlist_number (xtype, crddbtno),
  KEY ix_crdbtlist_xdate (XDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A register made before notes could be cancelled.
ALTER TABLE crdbtlist
  ADD COLUMN IF NOT EXISTS branchid  INT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS seqsn     BIGINT NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS cancelled TINYINT(1) NOT NULL DEFAULT 0;
