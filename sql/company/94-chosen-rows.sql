-- Ledger rows as a window chose them, kept until the document that bills
-- them is saved from another window or later: the invoice builders pick
-- services into a workstation's scratch table, and the save reads the
-- services' rows again under lock and refuses one repriced, moved, settled
-- or claimed since the pick. `holder` names who chose (the workstation's
-- scratch table), `usn` the service the row belongs to, `book` the ledger
-- (0 the customers', 1 the vendors').
CREATE TABLE IF NOT EXISTS chosenrows (
  holder     VARCHAR(64) NOT NULL,
  usn        BIGINT NOT NULL,
  book       TINYINT NOT NULL DEFAULT 0,
  sn         BIGINT NOT NULL,
  party      BIGINT NOT NULL DEFAULT 0,
  debit      DECIMAL(18,4) NOT NULL DEFAULT 0,
  credit     DECIMAL(18,4) NOT NULL DEFAULT 0,
  amount     DECIMAL(18,4) NOT NULL DEFAULT 0,
  xcurr      VARCHAR(10) NOT NULL DEFAULT '',
  approval   INT NOT NULL DEFAULT 0,
  settled    TINYINT NOT NULL DEFAULT 0,
  settlement VARCHAR(50) NOT NULL DEFAULT '',
  claimed    TINYINT NOT NULL DEFAULT 0,
  docno      VARCHAR(100) NOT NULL DEFAULT '',
  extracomm  DECIMAL(18,4) NULL,
  PRIMARY KEY (holder, usn, book, sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
-- The extra commission of a customer row as chosen: its settlement counts
-- it beside the credit, so the save refuses a row whose commission a
-- refund's move changed since the pick. None for a vendor row, nor for a
-- row kept before the column was added (such a row is not compared on it).
ALTER TABLE chosenrows ADD COLUMN IF NOT EXISTS extracomm DECIMAL(18,4) NULL;
