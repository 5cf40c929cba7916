-- The currencies the agency works in. Every statement may run again on an
-- existing database.

-- One row per currency. `sn` is the order of every currency list and is
-- typed by the operator; `name` and `xcurrx` are the unit words of the
-- amount in words; `decimalplace` is the number of decimals of amounts in
-- the currency; `xrate` is written as 1 when a currency is added.
CREATE TABLE IF NOT EXISTS currnsz (
  xcurr        CHAR(3) NOT NULL,
  sn           INT NOT NULL,
  name         VARCHAR(30) NULL,
  xcurrx       VARCHAR(30) NULL,
  decimalplace INT NULL,
  xrate        DECIMAL(18,6) NULL,
  PRIMARY KEY (xcurr),
  UNIQUE KEY ux_currnsz_sn (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The current rate of each ordered pair of currencies: `xrate` is the amount
-- of `tcurr` per one `fcurr`. A pair of distinct currencies keeps its reverse
-- pair beside it at 1 / rate; a pair has one rate only.
CREATE TABLE IF NOT EXISTS exchangecurr (
  sn    INT NOT NULL AUTO_INCREMENT,
  fcurr CHAR(3) NOT NULL,
  tcurr CHAR(3) NOT NULL,
  xrate DECIMAL(18,6) NOT NULL DEFAULT 0,
  PRIMARY KEY (sn),
  UNIQUE KEY ux_exchangecurr_pair (fcurr, tcurr)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Every rate set through the rate form, as set: the pair as entered, the
-- rate and its reverse, who set it and when (to the minute). Rows are only
-- ever added.
CREATE TABLE IF NOT EXISTS ratehistory (
  id        INT NOT NULL AUTO_INCREMENT,
  xdate     DATETIME NULL,
  frcurr    CHAR(3) NULL,
  tocurr    CHAR(3) NULL,
  xrate     DECIMAL(18,6) NULL,
  xrateSale DECIMAL(18,6) NULL,
  opsign    VARCHAR(50) NULL,
  remarks   VARCHAR(255) NULL,
  status    VARCHAR(20) NULL,
  PRIMARY KEY (id),
  KEY ix_ratehistory_pair (frcurr, tocurr, xdate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
