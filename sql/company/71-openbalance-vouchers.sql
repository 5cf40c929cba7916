-- The voucher columns that an opening balance of a cash-box, bank or other
-- account writes (a receipt row for a debit, a payment row for a credit,
-- both numbered 99999 with the service code 22). Added only where missing,
-- so the script may run again on an existing database.

ALTER TABLE receipt
  ADD COLUMN IF NOT EXISTS xtime           TIME NULL,
  ADD COLUMN IF NOT EXISTS duedate         DATE NULL,
  ADD COLUMN IF NOT EXISTS description     VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS amount          DECIMAL(18,4) NULL,
  ADD COLUMN IF NOT EXISTS clientbankaccno VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS glaccno         VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS opid            INT NULL,
  ADD COLUMN IF NOT EXISTS compid          INT NULL,
  ADD COLUMN IF NOT EXISTS usersign        VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS invoce_no       INT NULL,
  ADD COLUMN IF NOT EXISTS toxcurr         VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS xrate           DECIMAL(18,6) NULL,
  ADD COLUMN IF NOT EXISTS servcode        VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS chqflg          TINYINT(1) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS seqsn           BIGINT NULL;

ALTER TABLE paidout
  ADD COLUMN IF NOT EXISTS srvcode     INT NULL,
  ADD COLUMN IF NOT EXISTS xtime       TIME NULL,
  ADD COLUMN IF NOT EXISTS docno       VARCHAR(50) NULL,
  ADD COLUMN IF NOT EXISTS name        VARCHAR(150) NULL,
  ADD COLUMN IF NOT EXISTS description VARCHAR(255) NULL,
  ADD COLUMN IF NOT EXISTS xmoney      DECIMAL(18,4) NULL,
  ADD COLUMN IF NOT EXISTS amount      DECIMAL(18,4) NULL,
  ADD COLUMN IF NOT EXISTS PType       INT NULL,
  ADD COLUMN IF NOT EXISTS toacc       VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS glaccno     VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS opid        INT NULL,
  ADD COLUMN IF NOT EXISTS compid      INT NULL,
  ADD COLUMN IF NOT EXISTS usersign    VARCHAR(20) NULL,
  ADD COLUMN IF NOT EXISTS cvstatus    INT NULL,
  ADD COLUMN IF NOT EXISTS invoce_no   INT NULL,
  ADD COLUMN IF NOT EXISTS status      VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS toxcurr     VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS xrate       DECIMAL(18,6) NULL,
  ADD COLUMN IF NOT EXISTS seqsn       BIGINT NULL;
