-- City and airport codes of the routes, and the account groups of the chart
-- of accounts. Every statement may run again on an existing database.

-- One row per city or airport code; the code is the key of the list.
CREATE TABLE IF NOT EXISTS cities (
  code VARCHAR(3)  NOT NULL,
  name VARCHAR(45) NULL,
  PRIMARY KEY (code)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The groups an account may belong to. A group is never removed: `status` 0
-- takes it off the lists and keeps its number for the accounts that name it.
CREATE TABLE IF NOT EXISTS acctypeindx (
  acctypeid      INT NOT NULL AUTO_INCREMENT,
  acctypename    VARCHAR(45) NULL,
  acctypename_en VARCHAR(45) NULL,
  status         INT NOT NULL DEFAULT 1,
  PRIMARY KEY (acctypeid),
  KEY ix_acctypeindx_status (status)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
