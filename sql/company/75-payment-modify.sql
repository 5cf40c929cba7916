-- Petty-cash custodies: one row per custody a payment voucher hands to a
-- custody account (an account under the company's petty-cash heading), its
-- movements in `pettydetails` joined by `pid` = `pettyid`. A voucher holds
-- at most one custody, found by its operation serial; modifying the voucher
-- rewrites that custody instead of handing out another. Every statement
-- may run again on an existing database.
CREATE TABLE IF NOT EXISTS petty (
  pettyid     INT NOT NULL,
  amount      DECIMAL(18,4) NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  xdate       DATE NULL,
  docno       VARCHAR(50) NULL,
  Frmacc      VARCHAR(20) NULL,
  toacc       VARCHAR(20) NULL,
  seqsn       BIGINT NULL,
  PRIMARY KEY (pettyid),
  KEY ix_petty_seqsn (seqsn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
