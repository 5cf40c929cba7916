-- Settlements of customer- and vendor-ledger lines. A statement hands the
-- lines it settles to the settlement form through the workstation's own
-- table, made LIKE these templates when first needed ("tempcompromise" or
-- "tempvendcompromise" followed by the workstation's suffix); one row per
-- ledger row, keyed by the row's own key, so that a line is handed once.
CREATE TABLE IF NOT EXISTS tempcompromise (
  sn          BIGINT NOT NULL,
  description VARCHAR(255) NULL,
  docno       VARCHAR(60) NULL,
  debit       DECIMAL(18,4) NOT NULL DEFAULT 0,
  credit      DECIMAL(18,4) NOT NULL DEFAULT 0,
  xdate       DATE NULL,
  usn         INT NOT NULL DEFAULT 0,
  seqsn       BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tempvendcompromise (
  sn          BIGINT NOT NULL,
  description VARCHAR(255) NULL,
  docno       VARCHAR(60) NULL,
  debit       DECIMAL(18,4) NOT NULL DEFAULT 0,
  credit      DECIMAL(18,4) NOT NULL DEFAULT 0,
  xdate       DATE NULL,
  status      VARCHAR(10) NULL,
  vendorid    BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Every reader finds a settlement by its number.
CREATE INDEX IF NOT EXISTS ix_agentmove_compromise ON agentmove (compromise);
CREATE INDEX IF NOT EXISTS ix_vendorstatment_compromise ON vendorstatment (compromise);
