-- Petty-cash custodies settled: what a custody holder spent, written as
-- custody movements beside the payment vouchers' funding movements, and the
-- workstation table a settlement is gathered in. Every statement may run
-- again on an existing database.

-- What a settlement spent from the custody (`pdebit`, in the custody's
-- currency), the settlement number its movements were saved under
-- (`settleno`, multipettysn), and, for a line typed in another currency,
-- the amount as typed with its rate to the local currency.
ALTER TABLE pettydetails
  ADD COLUMN IF NOT EXISTS pdebit   DECIMAL(18,4) NOT NULL DEFAULT 0,
  ADD COLUMN IF NOT EXISTS settleno INT NULL,
  ADD COLUMN IF NOT EXISTS xamount  DECIMAL(18,4) NULL,
  ADD COLUMN IF NOT EXISTS linecurr VARCHAR(10) NULL,
  ADD COLUMN IF NOT EXISTS xrate    DECIMAL(18,6) NULL;
CREATE INDEX IF NOT EXISTS ix_pettydetails_settleno ON pettydetails (settleno);
-- The custodies of one account (funding rows name it in Frmacc, settlement
-- rows in toacc).
CREATE INDEX IF NOT EXISTS ix_pettydetails_frmacc ON pettydetails (Frmacc, pid);
CREATE INDEX IF NOT EXISTS ix_pettydetails_toacc ON pettydetails (toacc, pid);
CREATE INDEX IF NOT EXISTS ix_pettydetails_xdate ON pettydetails (xdate);

-- Template of a workstation's settlement lines: each workstation gathers
-- the settlement it prepares in "temppetty" + its suffix, made from this
-- table when first needed. One row per line, at most five.
CREATE TABLE IF NOT EXISTS temppetty (
  sn          INT NOT NULL AUTO_INCREMENT,
  pno         VARCHAR(50) NULL,
  paccno      VARCHAR(20) NULL,
  xdate       DATE NULL,
  xmoney      DECIMAL(18,4) NOT NULL DEFAULT 0,
  xcurr       VARCHAR(10) NULL,
  xrate       DECIMAL(18,6) NULL,
  toaccno     VARCHAR(20) NULL,
  description VARCHAR(255) NULL,
  docno       VARCHAR(50) NULL,
  toaccname   VARCHAR(150) NULL,
  debit       DECIMAL(18,4) NOT NULL DEFAULT 0,
  credit      DECIMAL(18,4) NOT NULL DEFAULT 0,
  amount      DECIMAL(18,4) NULL,
  PRIMARY KEY (sn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
