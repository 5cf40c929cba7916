-- What opening a saved voucher again needs: its journal lines, its
-- customer-ledger rows and the cashier items it paid are found by the
-- voucher's document number. Every statement may run again on an existing
-- database.
CREATE INDEX IF NOT EXISTS ix_details_docno ON details (docno);
CREATE INDEX IF NOT EXISTS ix_agentmove_seqsn ON agentmove (seqsn);
CREATE INDEX IF NOT EXISTS ix_vendorstatment_seqsn ON vendorstatment (seqsn);
CREATE INDEX IF NOT EXISTS ix_cashier_receiptno ON cashier (receiptno);
-- The operation serial of the payment voucher that paid a refund's item
-- (0 while no voucher pays it): the voucher's void finds the items it paid
-- by it, whatever became of the settlement since.
ALTER TABLE cashier ADD COLUMN IF NOT EXISTS paidseqsn BIGINT NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS ix_cashier_paidseqsn ON cashier (paidseqsn);

-- Custody movements (money handed to a petty-cash holder), as the payment
-- vouchers write them; a payment's movement is found by its operation
-- serial when the payment is voided.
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
