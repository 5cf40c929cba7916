-- Fiscal-period settings, one row per company database: its fiscal year,
-- the first and last day of its period and what may be registered in it.
-- Stored and shown by the period-settings window; nothing else reads them.
-- The statement may run again on an existing database.
CREATE TABLE IF NOT EXISTS periodinfo (
  xdatabase      VARCHAR(64) NOT NULL,
  xFinancialYear INT NULL,
  FrDate         DATE NULL,
  ToDate         DATE NULL,
  postservices   TINYINT(1) NOT NULL DEFAULT 0,
  postGE         TINYINT(1) NOT NULL DEFAULT 0,
  postCDnote     TINYINT(1) NOT NULL DEFAULT 0,
  postreceipt    TINYINT(1) NOT NULL DEFAULT 0,
  PostPaidout    TINYINT(1) NOT NULL DEFAULT 0,
  Created        DATETIME NULL,
  PRIMARY KEY (xdatabase)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
